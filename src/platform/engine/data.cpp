#include "platform/engine/data.h"

#include <fstream>
#include <sstream>

#include "platform/engine/data_file.h"

#include "platform/engine/reflect.h"
#include "platform/engine/template_library.h"
#include "platform/engine/world.h"

namespace norvo {

namespace {
// Line and column of a byte offset, for syntax errors.
std::string lineColumn(const std::string& text, size_t offset) {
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
}  // namespace

Json ReadDataFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DataError(path + ": cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  try {
    return Json::parse(text, nullptr, true, /*ignore_comments=*/true);
  } catch (const Json::parse_error& e) {
    std::string what = e.what();
    // nlohmann's text starts with "[json.exception.parse_error.101] parse error at line ..."
    auto colon = what.find(": ");
    std::string reason = colon == std::string::npos ? what : what.substr(colon + 2);
    size_t offset = e.byte == 0 ? 0 : e.byte - 1;
    throw DataError(path + ":" + lineColumn(text, offset) + ": " + reason);
  }
}

bool IsSafeDataPath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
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
const Json& J(const void* node) { return *static_cast<const Json*>(node); }
}  // namespace

bool DataValue::isNull() const { return J(node_).is_null(); }
bool DataValue::isBool() const { return J(node_).is_boolean(); }
bool DataValue::isNumber() const { return J(node_).is_number(); }
bool DataValue::isInteger() const { return J(node_).is_number_integer(); }
bool DataValue::isUnsigned() const { return J(node_).is_number_unsigned(); }
bool DataValue::isString() const { return J(node_).is_string(); }
bool DataValue::isArray() const { return J(node_).is_array(); }
bool DataValue::isObject() const { return J(node_).is_object(); }
bool DataValue::asBool() const { return J(node_).get<bool>(); }
int64_t DataValue::asInt() const { return J(node_).get<int64_t>(); }
uint64_t DataValue::asUnsigned() const { return J(node_).get<uint64_t>(); }
double DataValue::asDouble() const { return J(node_).get<double>(); }
std::string DataValue::asString() const { return J(node_).get<std::string>(); }
size_t DataValue::size() const { return J(node_).size(); }
DataValue DataValue::operator[](size_t index) const { return DataValue(&J(node_)[index]); }
bool DataValue::contains(std::string_view key) const { return J(node_).is_object() && J(node_).contains(key); }
DataValue DataValue::operator[](std::string_view key) const { return DataValue(&J(node_).find(key).value()); }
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
      top.push_back(nullptr);
      return top.back();
    }
    if (!haveKey) throw DataError("a member of an object is written after its key");
    haveKey = false;
    return top[key];
  }
  void put(Json v) { slot() = std::move(v); }
  void begin(Json container) {
    Json& s = slot();
    s = std::move(container);
    open.push_back(&s);
  }
  void end(bool array) {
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
  if (impl_->open.empty() || !impl_->open.back()->is_object() || impl_->haveKey)
    throw DataError("a key is written inside an object, before its value");
  impl_->key = std::string(key);
  impl_->haveKey = true;
}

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
  for (const auto& s : path_) p += "/" + s;
  return p.empty() ? "/" : p;
}

void DataContext::fail(const std::string& what) const { throw DataError(file_ + ": " + place() + ": " + what); }

void DataContext::defineObject(const std::string& id, const std::shared_ptr<SceneObject>& o) {
  if (objects_.count(id) || components_.count(id)) fail("duplicate id \"" + id + "\"");
  objects_[id] = o;
}

void DataContext::defineComponent(const std::string& id, const std::shared_ptr<Component>& c) {
  if (objects_.count(id) || components_.count(id)) fail("duplicate id \"" + id + "\"");
  components_[id] = c;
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
  if (v.isNull()) return nullptr;
  const char* kind = v.contains("ref") ? "ref" : "template";
  if (!v.isObject() || v.size() != 1 || !v.contains(kind) || !v[kind].isString())
    fail("expected a reference: null, {\"ref\": \"<id>\"} or {\"template\": \"<path>\"}");
  const std::string target = v[kind].asString();
  if (v.contains("ref")) {
    if (auto o = objectById(target)) return o;
    if (auto c = componentById(target)) return c->object().shared_from_this();
    fail("broken reference: no object or component with id \"" + target + "\" in this file");
  }
  SceneObject* root = world_.templates().Get(target, *this);
  return root->shared_from_this();
}

std::shared_ptr<Component> DataContext::componentOn(const std::shared_ptr<SceneObject>& o,
                                                    bool (*matches)(const Component&), const char* typeName) {
  for (const auto& c : o->components())
    if (matches(*c)) return c;
  fail("broken reference: object \"" + o->name + "\" has no component of the expected type (" +
       std::string(typeName) + ")");
}

void readFloats(float* out, size_t minCount, size_t maxCount, const DataValue& v, DataContext& ctx, size_t* count) {
  if (!v.isArray() || v.size() < minCount || v.size() > maxCount) {
    ctx.fail(minCount == maxCount ? "expected an array of " + std::to_string(minCount) + " numbers"
                                  : "expected an array of " + std::to_string(minCount) + " to " +
                                        std::to_string(maxCount) + " numbers");
  }
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].isNumber()) ctx.fail("expected an array of numbers");
    out[i] = static_cast<float>(v[i].asDouble());
  }
  if (count) *count = v.size();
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
  out = n == 3 ? Quat::Euler(f[0], f[1], f[2]) : Quat{f[0], f[1], f[2], f[3]}.normalized();
}

void FieldTraits<Color>::read(Color& out, const DataValue& v, DataContext& ctx) {
  if (v.isString()) {
    auto c = Color::Parse(v.asString());
    if (!c) ctx.fail("expected a colour such as \"#RRGGBB\", \"#RRGGBBAA\" or a colour name");
    out = *c;
    return;
  }
  float f[4] = {0, 0, 0, 1};
  readFloats(f, 3, 4, v, ctx, nullptr);
  out = {f[0], f[1], f[2], f[3]};
}

}  // namespace norvo
