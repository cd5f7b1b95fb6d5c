#include "platform/engine/data.h"

#include <fstream>
#include <sstream>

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

std::shared_ptr<SceneObject> DataContext::resolveObject(const Json& v) {
  if (v.is_null()) return nullptr;
  if (!v.is_object() || v.size() != 1 || !(v.contains("ref") || v.contains("template")) ||
      !v.begin().value().is_string())
    fail("expected a reference: null, {\"ref\": \"<id>\"} or {\"template\": \"<path>\"}");
  const std::string target = v.begin().value().get<std::string>();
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

void readFloats(float* out, size_t minCount, size_t maxCount, const Json& v, DataContext& ctx, size_t* count) {
  if (!v.is_array() || v.size() < minCount || v.size() > maxCount) {
    ctx.fail(minCount == maxCount ? "expected an array of " + std::to_string(minCount) + " numbers"
                                  : "expected an array of " + std::to_string(minCount) + " to " +
                                        std::to_string(maxCount) + " numbers");
  }
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) ctx.fail("expected an array of numbers");
    out[i] = v[i].get<float>();
  }
  if (count) *count = v.size();
}

void FieldTraits<Quat>::read(Quat& out, const Json& v, DataContext& ctx) {
  float f[4] = {0, 0, 0, 1};
  size_t n = 0;
  readFloats(f, 3, 4, v, ctx, &n);
  out = n == 3 ? Quat::Euler(f[0], f[1], f[2]) : Quat{f[0], f[1], f[2], f[3]}.normalized();
}

void FieldTraits<Color>::read(Color& out, const Json& v, DataContext& ctx) {
  if (v.is_string()) {
    auto c = Color::Parse(v.get<std::string>());
    if (!c) ctx.fail("expected a colour such as \"#RRGGBB\", \"#RRGGBBAA\" or a colour name");
    out = *c;
    return;
  }
  float f[4] = {0, 0, 0, 1};
  readFloats(f, 3, 4, v, ctx, nullptr);
  out = {f[0], f[1], f[2], f[3]};
}

}  // namespace norvo
