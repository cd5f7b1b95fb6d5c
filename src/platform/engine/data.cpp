#include "platform/engine/data.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/engine/data_file.h"

#include "platform/engine/reflect.h"
#include "platform/engine/template_library.h"
#include "platform/engine/world.h"

namespace norvo {

namespace {
// Line and column of a byte offset, for syntax errors.
std::string lineColumn(const std::string& text, size_t offset) {
  // Both count from 1 and columns count bytes: offset 4 of "ab\ncd" is 2:2. An offset past the end
  // gives the place of the end.
  size_t line = 1, col = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return std::to_string(line) + ":" + std::to_string(col);
}

// The parser itself takes any depth, but copying, printing or building objects from a tree this
// deep would exhaust the stack. Real files stay far below it.
constexpr int kMaxDepth = 256;

// Builds the tree as the library's own parse does, and stops at the first array or object
// nested deeper than kMaxDepth; counting while parsing saves a second pass over the text.
class DepthLimitedTree : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  using Base = nlohmann::detail::json_sax_dom_parser<Json>;
  explicit DepthLimitedTree(Json& root) : Base(root) {}
  // Returning false makes the parse stop and report failure without an exception, which
  // ReadDataFile relies on to recognise this case. The container is counted before it is built, so
  // the 257th level is never added.
  bool start_object(std::size_t n) { return deeper() && Base::start_object(n); }
  bool start_array(std::size_t n) { return deeper() && Base::start_array(n); }
  bool end_object() {
    --depth_;
    return Base::end_object();
  }
  bool end_array() {
    --depth_;
    return Base::end_array();
  }

 private:
  bool deeper() { return ++depth_ <= kMaxDepth; }
  int depth_ = 0;
};

// Calls `visit(offset)` at each character of a JSON text that is outside strings and comments;
// the visitor returns the offset to go on from, or npos to stop.
template <class Visit>
void scanOutsideStrings(const std::string& text, Visit visit) {
  const size_t n = text.size();
  const char* t = text.data();
  size_t i = 0;
  while (i < n) {
    switch (t[i]) {
      case '"':
        // A backslash skips the character after it, so an escaped quote does not end the string.
        for (++i; i < n && t[i] != '"'; ++i)
          if (t[i] == '\\') ++i;
        ++i;
        break;
      case '/':
        if (i + 1 < n && t[i + 1] == '/') {
          // Goes on from the newline itself; a comment on the last line gives npos, which also
          // ends the loop.
          i = text.find('\n', i);
        } else if (i + 1 < n && t[i + 1] == '*') {
          i = text.find("*/", i + 2);
          i = i == std::string::npos ? n : i + 2;
        } else {
          i = visit(i);
        }
        break;
      default:
        i = visit(i);
    }
  }
}

// Where the nesting of arrays and objects first goes deeper than kMaxDepth, or npos.
size_t tooDeepAt(const std::string& text) {
  size_t found = std::string::npos;
  int depth = 0;
  scanOutsideStrings(text, [&](size_t i) {
    const char c = text[i];
    if (c == '[' || c == '{') {
      // Mirrors the parser's count, so the bracket found here is the one that stopped it.
      if (++depth > kMaxDepth) {
        found = i;
        return std::string::npos;
      }
    } else if (c == ']' || c == '}') {
      --depth;
    }
    return i + 1;
  });
  return found;
}

// Where the first number too large for a double starts, or npos. The parser names no place for it.
size_t overflowingNumberAt(const std::string& text) {
  size_t found = std::string::npos;
  scanOutsideStrings(text, [&](size_t i) {
    const char c = text[i];
    if (c != '-' && !std::isdigit(static_cast<unsigned char>(c))) return i + 1;
    char* end = nullptr;
    // Reads the whole number at once, so its later digits are not taken for numbers of their own.
    // A value such as 1e999 comes back infinite.
    const double value = std::strtod(text.c_str() + i, &end);
    if (std::isinf(value)) {
      found = i;
      return std::string::npos;
    }
    // A lone minus sign gives strtod nothing to read and leaves `end` at its start; the maximum
    // still moves on by one character.
    return std::max(i + 1, static_cast<size_t>(end - text.c_str()));
  });
  return found;
}
}  // namespace

std::string ReadWholeFile(const std::string& path) {
  // Checked before opening: a folder opens as a stream of unbounded size, and a pipe or device
  // would block or never end.
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    throw DataError(path + ": not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DataError(path + ": cannot be read");
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw DataError(path + ": cannot be read");
  return text;
}

Json ReadDataFile(const std::string& path) {
  const std::string text = ReadWholeFile(path);
  try {
    Json doc;
    DepthLimitedTree tree(doc);
    if (!Json::sax_parse(text, &tree, Json::input_format_t::json, /*strict=*/true, /*ignore_comments=*/true)) {
      // Only the depth stops a parse without an exception; the text says where.
      const size_t at = tooDeepAt(text);
      throw DataError(path + ":" + lineColumn(text, at == std::string::npos ? 0 : at) + ": nested deeper than " +
                      std::to_string(kMaxDepth) + " levels");
    }
    return doc;
  } catch (const Json::parse_error& e) {
    std::string what = e.what();
    // nlohmann's text starts with "[json.exception.parse_error.101] parse error at line ..."
    auto colon = what.find(": ");
    std::string reason = colon == std::string::npos ? what : what.substr(colon + 2);
    size_t offset = e.byte == 0 ? 0 : e.byte - 1;
    throw DataError(path + ":" + lineColumn(text, offset) + ": " + reason);
  } catch (const Json::out_of_range&) {
    // The only one parsing raises: a number beyond the range of a double.
    size_t at = overflowingNumberAt(text);
    if (at == std::string::npos) throw DataError(path + ": a number is out of range");
    const size_t end = text.find_first_of(",]} \t\r\n/", at);
    throw DataError(path + ":" + lineColumn(text, at) + ": number out of range: " + text.substr(at, end - at));
  }
}

namespace {
// Edits (insert, delete, replace) from one name to another, ignoring case.
size_t editDistance(std::string_view a, std::string_view b) {
  // One row of the usual distance table is enough: after round i, row[j] is the distance from the
  // first i characters of `a` to the first j of `b`. From an empty `a`, that is j insertions.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) == std::tolower(static_cast<unsigned char>(b[j - 1]));
      // The choices are to delete from `a`, to insert from `b`, or to replace, which is free for
      // equal letters. `diagonal` holds the previous row's value at j - 1, already overwritten in
      // the row; "Clip" to "clips" comes to 1.
      const size_t next = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = row[j];
      row[j] = next;
    }
  }
  return row[b.size()];
}

std::string quotedList(const std::vector<std::string>& names, const char* last) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    // Only the last gap takes the caller's separator: three names with " or " read "a", "b" or
    // "c".
    if (i > 0) out += i + 1 == names.size() ? last : ", ";
    out += "\"" + names[i] + "\"";
  }
  return out;
}
}  // namespace

std::string Suggest(std::string_view name, const std::vector<std::string>& valid) {
  // A name this close is a slip of the keyboard rather than a different word.
  const size_t reach = std::max<size_t>(2, name.size() / 3);
  size_t best = reach + 1;
  std::vector<std::string> nearest;
  for (const std::string& candidate : valid) {
    const size_t d = editDistance(name, candidate);
    // A closer candidate throws out those gathered so far; equally close ones are kept, up to
    // three, in the order of `valid`.
    if (d < best) {
      best = d;
      nearest.clear();
    }
    if (d == best && nearest.size() < 3) nearest.push_back(candidate);
  }
  if (!nearest.empty()) return "; did you mean " + quotedList(nearest, " or ") + "?";
  // With nothing near, a short list is shown whole. A longer one gives an empty string, so the
  // result can be appended to a message either way.
  constexpr size_t kListed = 12;
  if (!valid.empty() && valid.size() <= kListed) return "; expected one of " + quotedList(valid, ", ");
  return {};
}

// Checks the path part by part between slashes, and each part must be a non-empty plain name.
// "guns/rifle 2.v1" passes, while "guns//rifle", "../rifle" and "/rifle" do not.
bool IsSafeDataPath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    // The last part ends with the string; `start` then becomes size + 1, which ends the loop.
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    for (char c : part)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ' '))
        return false;
    start = end + 1;
  }
  return true;
}

// ---- DataValue ---------------------------------------------------------------------------

namespace {
// A DataValue holds an untyped pointer to a node and does not own it, so the tree must outlive the
// values that look into it.
const Json& J(const void* node) { return *static_cast<const Json*>(node); }
}  // namespace

bool DataValue::isNull() const { return J(node_).is_null(); }
bool DataValue::isBool() const { return J(node_).is_boolean(); }
bool DataValue::isNumber() const { return J(node_).is_number(); }
// True for unsigned integers as well: a parsed 5 is both integer and unsigned, -5 is an integer
// only, and 5.0 is neither.
bool DataValue::isInteger() const { return J(node_).is_number_integer(); }
bool DataValue::isUnsigned() const { return J(node_).is_number_unsigned(); }
bool DataValue::isString() const { return J(node_).is_string(); }
bool DataValue::isArray() const { return J(node_).is_array(); }
bool DataValue::isObject() const { return J(node_).is_object(); }
// Meant to follow the matching type test: on a value of another kind the library throws an error
// of its own, without the file and place that DataContext::fail adds.
bool DataValue::asBool() const { return J(node_).get<bool>(); }
int64_t DataValue::asInt() const { return J(node_).get<int64_t>(); }
uint64_t DataValue::asUnsigned() const { return J(node_).get<uint64_t>(); }
double DataValue::asDouble() const { return J(node_).get<double>(); }
std::string DataValue::asString() const { return J(node_).get<std::string>(); }
size_t DataValue::size() const { return J(node_).size(); }
// The index must be below size(); the library does not check it here.
DataValue DataValue::operator[](size_t index) const { return DataValue(&J(node_)[index]); }
bool DataValue::contains(std::string_view key) const { return J(node_).is_object() && J(node_).contains(key); }
// The key must be present, as the iterator is read without comparing it to the end; `contains`
// answers that and also accepts values that are not objects.
DataValue DataValue::operator[](std::string_view key) const { return DataValue(&J(node_).find(key).value()); }
// For objects only, as the elements of an array have no keys. The values point into the same tree.
std::vector<std::pair<std::string, DataValue>> DataValue::members() const {
  std::vector<std::pair<std::string, DataValue>> out;
  for (auto it = J(node_).begin(); it != J(node_).end(); ++it) out.emplace_back(it.key(), DataValue(&it.value()));
  return out;
}
std::string DataValue::text() const { return J(node_).dump(); }

// ---- DataWriter --------------------------------------------------------------------------

struct DataWriter::Impl {
  Json root;
  bool started = false;
  // These pointers stay valid because new values go only into the innermost container: a parent
  // gains no member, and so moves none, while a child of it is open.
  std::vector<Json*> open;  // arrays and objects being written, innermost last
  std::string key;          // the key of the next member of the innermost object
  bool haveKey = false;

  // Where the next value goes.
  Json& slot() {
    if (open.empty()) {
      if (started) throw DataError("a data writer writes one value");
      started = true;
      return root;
    }
    Json& top = *open.back();
    if (top.is_array()) {
      // Adds a null as a placeholder, which the caller overwrites through the returned reference.
      top.push_back(nullptr);
      return top.back();
    }
    if (!haveKey) throw DataError("a member of an object is written after its key");
    // The key is used up, so each member needs a fresh one. Writing the same key twice replaces
    // the earlier value.
    haveKey = false;
    return top[key];
  }
  void put(Json v) { slot() = std::move(v); }
  void begin(Json container) {
    // The container is placed in its parent first and then opened, so the pointer kept is to its
    // final place in the tree.
    Json& s = slot();
    s = std::move(container);
    open.push_back(&s);
  }
  void end(bool array) {
    // Refuses an end that does not match the innermost container, and one that would leave a key
    // without its value.
    if (open.empty() || open.back()->is_array() != array || haveKey)
      throw DataError(array ? "EndArray without its array" : "EndObject without its object");
    open.pop_back();
  }
};

DataWriter::DataWriter(IdOf ids) : impl_(std::make_unique<Impl>()), ids_(std::move(ids)) {}
DataWriter::~DataWriter() = default;

void DataWriter::Null() { impl_->put(nullptr); }
void DataWriter::Bool(bool v) { impl_->put(v); }
void DataWriter::Int(int64_t v) { impl_->put(v); }
void DataWriter::UInt(uint64_t v) { impl_->put(v); }
void DataWriter::Float(double v) { impl_->put(v); }
void DataWriter::String(std::string_view v) { impl_->put(std::string(v)); }
void DataWriter::BeginArray() { impl_->begin(Json::array()); }
void DataWriter::EndArray() { impl_->end(true); }
void DataWriter::BeginObject() { impl_->begin(Json::object()); }
void DataWriter::EndObject() { impl_->end(false); }
void DataWriter::Key(std::string_view key) {
  // A second key in a row is refused too, as it would silently drop the first.
  if (impl_->open.empty() || !impl_->open.back()->is_object() || impl_->haveKey)
    throw DataError("a key is written inside an object, before its value");
  impl_->key = std::string(key);
  impl_->haveKey = true;
}

// Tries three forms in turn: null, the id that the caller's `ids_` gives, and the path of a
// template. The last works only for a template's root object, since a path cannot single out a
// child or a component. The one-member objects written here are what resolveObject reads back.
void DataWriter::Reference(const SceneObject* object, const Component* component) {
  if (!object) return Null();
  std::string id = ids_ ? ids_(object, component) : std::string();
  if (!id.empty()) return impl_->put(Json{{"ref", id}});
  if (!component && object->isTemplate() && !object->templatePath().empty() && !object->transform().parent())
    return impl_->put(Json{{"template", object->templatePath()}});
  throw DataError("a reference to \"" + object->name + "\" cannot be written here");
}

std::string DataWriter::text() const { return impl_->root.dump(); }
DataValue DataWriter::value() const { return ValueOf(impl_->root); }

// ---- DataContext -------------------------------------------------------------------------

std::string DataContext::place() const {
  std::string p;
  for (const auto& step : path_) {
    p += '/';
    // Escapes as JSON Pointer does, so a slash within a key is not taken for a step: the steps
    // "items" and "a/b" give /items/a~1b.
    for (char c : step) p += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
  }
  if (p.empty()) p = "/";
  if (!object_.empty()) p += " (object \"" + object_ + "\")";
  return p;
}

std::string DataContext::readAssetName(const DataValue& v, const AssetKind& kind) {
  if (v.isNull()) return {};
  if (!v.isString()) fail(std::string("expected a ") + kind.what + " name");
  std::string name = v.asString();
  if (name.empty()) return name;
  if (!IsSafeDataPath(name))
    fail("\"" + name + "\" is not a " + kind.what + " name: a plain relative name inside " + kind.folder + "/");
  const std::string file = world_.dataDir() + "/" + kind.folder + "/" + name + kind.extension;
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (!std::filesystem::exists(status))
    fail(std::string("no ") + kind.what + " \"" + name + "\": " + file + " does not exist");
  if (!std::filesystem::is_regular_file(status)) fail(file + ": not a regular file");
  return name;
}

// Throws on every call, so functions such as ReadSingle and componentOn can end with it and return
// nothing after it.
void DataContext::fail(const std::string& what) const { throw DataError(file_ + ": " + place() + ": " + what); }

void DataContext::defineObject(const std::string& id, const std::shared_ptr<SceneObject>& o) {
  // Objects and components share one set of ids, so each definition also looks in the other's map.
  // emplace leaves an existing entry as it was.
  if (components_.count(id) || !objects_.emplace(id, o).second) fail("duplicate id \"" + id + "\"");
}

void DataContext::defineComponent(const std::string& id, const std::shared_ptr<Component>& c) {
  if (objects_.count(id) || !components_.emplace(id, c).second) fail("duplicate id \"" + id + "\"");
}

std::shared_ptr<SceneObject> DataContext::objectById(const std::string& id) const {
  auto it = objects_.find(id);
  return it == objects_.end() ? nullptr : it->second;
}

std::shared_ptr<Component> DataContext::componentById(const std::string& id) const {
  auto it = components_.find(id);
  return it == components_.end() ? nullptr : it->second;
}

std::shared_ptr<SceneObject> DataContext::resolveObject(const DataValue& v) {
  const Json& j = JsonOf(v);
  if (j.is_null()) return nullptr;
  // Its one member says which kind of reference it is.
  const bool one = j.is_object() && j.size() == 1;
  // The key is read only once the value is known to be an object with exactly one member; anything
  // else leaves `kind` null and fails below.
  const std::string* kind = one ? &j.begin().key() : nullptr;
  if (!kind || (*kind != "ref" && *kind != "template") || !j.begin()->is_string())
    fail("expected a reference: null, {\"ref\": \"<id>\"} or {\"template\": \"<path>\"}");
  const std::string& target = j.begin()->get_ref<const std::string&>();
  if (*kind == "ref") {
    if (auto o = objectById(target)) return o;
    // The id of a component is accepted where an object is wanted and stands for the object that
    // carries it.
    if (auto c = componentById(target)) return c->object().shared_from_this();
    fail("broken reference: no object or component with id \"" + target + "\" in this file");
  }
  // Get hands back a plain pointer; shared_from_this joins the ownership the root already has.
  SceneObject* root = world_.templates().Get(target, *this, TemplateLibrary::Use::Reference);
  return root->shared_from_this();
}

std::shared_ptr<Component> DataContext::componentOn(const std::shared_ptr<SceneObject>& o,
                                                    bool (*matches)(const Component&), const std::string& typeName) {
  for (const auto& c : o->components())
    if (matches(*c)) return c;
  fail("broken reference: object \"" + o->name + "\" has no component of the expected type (" +
       typeName + ")");
}

namespace {
// The value as a float, or NaN when it is not a number or not finite in single precision.
float singleOrNaN(const Json& value) {
  const double d = value.is_number() ? value.get<double>() : std::numeric_limits<double>::quiet_NaN();
  // NaN serves as the mark of failure, since JSON has no way to write one. The comparison is false
  // for NaN, and a finite double such as 1e39 exceeds the largest float, about 3.4e38, so both end
  // as NaN.
  return std::fabs(d) <= std::numeric_limits<float>::max() ? static_cast<float>(d) : std::numeric_limits<float>::quiet_NaN();
}
}  // namespace

float ReadSingle(const DataValue& v, DataContext& ctx) {
  const float f = singleOrNaN(JsonOf(v));
  if (!std::isnan(f)) return f;
  // Two different mistakes arrive here as NaN, and the value's type tells which message fits.
  if (!v.isNumber()) ctx.fail("expected a number");
  ctx.fail("number out of range: " + v.text() + " is not finite in single precision");
}

void readFloats(float* out, size_t minCount, size_t maxCount, const DataValue& v, DataContext& ctx, size_t* count) {
  const Json& array = JsonOf(v);
  const size_t n = array.is_array() ? array.size() : 0;
  if (!array.is_array() || n < minCount || n > maxCount) {
    ctx.fail(minCount == maxCount ? "expected an array of " + std::to_string(minCount) + " numbers"
                                  : "expected an array of " + std::to_string(minCount) + " to " +
                                        std::to_string(maxCount) + " numbers");
  }
  for (size_t i = 0; i < n; ++i) {
    // Elements are converted without touching the context, so long arrays do not pay for a path
    // step per number.
    out[i] = singleOrNaN(array[i]);
    if (std::isnan(out[i])) {
      // Only a failed element enters the path, so the message names its index. ReadSingle then
      // repeats the conversion, fails the same way and throws.
      DataContext::At at(ctx, i);
      ReadSingle(ValueOf(array[i]), ctx);
    }
  }
  if (count) *count = n;
}

void writeFloats(const float* values, size_t count, DataWriter& w) {
  w.BeginArray();
  for (size_t i = 0; i < count; ++i) w.Float(values[i]);
  w.EndArray();
}

void FieldTraits<Quat>::read(Quat& out, const DataValue& v, DataContext& ctx) {
  float f[4] = {0, 0, 0, 1};
  size_t n = 0;
  readFloats(f, 3, 4, v, ctx, &n);
  // Three numbers are Euler angles and four are the quaternion's own parts, normalised because
  // hand-written or rounded ones rarely have length 1.
  out = n == 3 ? Quat::Euler(f[0], f[1], f[2]) : Quat{f[0], f[1], f[2], f[3]}.normalized();
}

void FieldTraits<Color>::read(Color& out, const DataValue& v, DataContext& ctx) {
  if (v.isString()) {
    auto c = Color::Parse(v.asString());
    if (!c) ctx.fail("expected a colour such as \"#RRGGBB\", \"#RRGGBBAA\" or a colour name");
    out = *c;
    return;
  }
  // The last part starts at 1, so a colour given as three numbers is opaque.
  float f[4] = {0, 0, 0, 1};
  size_t n = 0;
  readFloats(f, 3, 4, v, ctx, &n);
  for (size_t i = 0; i < n; ++i)
    if (!(f[i] >= 0 && f[i] <= 1)) {
      // Puts the index on the path for the message; the range test is written so that NaN would
      // fail it as well.
      DataContext::At at(ctx, i);
      ctx.fail("a colour's parts are 0 to 1");
    }
  out = {f[0], f[1], f[2], f[3]};
}

void RefRemap::seal() {
  auto bySource = [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); };
  std::sort(objects_.begin(), objects_.end(), bySource);
  std::sort(components_.begin(), components_.end(), bySource);
}

}  // namespace norvo
