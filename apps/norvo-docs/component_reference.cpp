#include "component_reference.h"

#include <cctype>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/data.h"
#include "platform/engine/reflection.h"
#include "platform/replication/net_types.h"
#include "platform/replication/network_behaviour.h"

namespace norvo {

namespace {

// Heading anchors as Markdown renderers make them from "### Name".
std::string Anchor(const std::string& name) {
  std::string out;
  for (char c : name)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Names that have a section of their own, so that a type column can link to them.
class Linker {
 public:
  void add(const std::string& name) { names_.insert(name); }
  std::string name(const std::string& n) const {
    return names_.count(n) ? "[" + n + "](#" + Anchor(n) + ")" : n;
  }
  // A data type such as "[LevelPreset]" or "Camera reference", its known names linked.
  std::string type(const std::string& t) const {
    std::string out, word;
    auto flush = [&] {
      out += name(word);
      word.clear();
    };
    for (char c : t) {
      if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
        word += c;
        continue;
      }
      flush();
      out += c == '[' ? "\\[" : c == ']' ? "\\]" : std::string(1, c);
    }
    flush();
    return out;
  }

 private:
  std::set<std::string> names_;
};

// Numbers with a fraction or exponent at float precision: the data writer carries a float
// field as the double nearest to it (0.3f is 0.30000001192092896), which no one writes by hand.
std::string FloatsShortened(const std::string& json) {
  std::string out;
  bool inString = false;
  for (size_t i = 0; i < json.size();) {
    const char c = json[i];
    if (inString) {
      out += c;
      if (c == '\\' && i + 1 < json.size()) out += json[++i];
      else if (c == '"') inString = false;
      ++i;
      continue;
    }
    if (c == '"') {
      inString = true;
      out += c;
      ++i;
      continue;
    }
    if (c != '-' && !std::isdigit(static_cast<unsigned char>(c))) {
      out += c;
      ++i;
      continue;
    }
    size_t end = i;
    while (end < json.size() && std::strchr("+-0123456789.eE", json[end])) ++end;
    const std::string number = json.substr(i, end - i);
    const double value = std::strtod(number.c_str(), nullptr);
    if (number.find_first_of(".eE") != std::string::npos && std::fabs(value) <= FLT_MAX) {
      char buffer[32];
      auto [at, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value));
      out.append(buffer, ec == std::errc() ? at : buffer);
    } else {
      out += number;
    }
    i = end;
  }
  return out;
}

// Inside a table cell: a code span whose pipes do not end the cell.
std::string Code(const std::string& text) {
  std::string out = "`";
  for (char c : text) out += c == '|' ? std::string("\\|") : std::string(1, c);
  return out + "`";
}

std::string Join(const std::vector<std::string>& parts, const char* separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? separator : "") + parts[i];
  return out;
}

std::string Signature(const MethodInfo& m) {
  return "`" + m.name + "(" + (m.parameterTypes ? Join(m.parameterTypes(), ", ") : "?") + ")`";
}

const TypeInfo* DeclaringType(const TypeInfo& type, const FieldInfo* field) {
  for (const TypeInfo* t = &type; t; t = t->base())
    for (const FieldInfo& f : t->ownFields())
      if (&f == field) return t;
  return &type;
}

void WriteFields(std::ostream& out, const TypeInfo& type, const Linker& links) {
  const std::vector<const FieldInfo*> fields = type.allFields();
  if (fields.empty()) {
    out << "No fields.\n\n";
    return;
  }
  std::shared_ptr<Component> fresh = type.abstract() ? nullptr : type.create();
  out << "| field | type | default |\n|---|---|---|\n";
  for (const FieldInfo* f : fields) {
    std::string value = "—";
    if (fresh) {
      DataWriter w;
      f->write(*fresh, w);
      value = Code(FloatsShortened(w.text()));
    }
    const TypeInfo* declaring = DeclaringType(type, f);
    const std::string from = declaring == &type ? "" : " (" + links.name(declaring->name()) + ")";
    out << "| `" << f->name << "`" << from << " | " << links.type(f->dataType ? f->dataType() : "?") << " | "
        << value << " |\n";
  }
  out << "\n";
}

void WriteMethods(std::ostream& out, const TypeInfo& type, const Linker& links) {
  std::vector<std::string> own, inherited;
  for (const TypeInfo* t = &type; t; t = t->base())
    for (const MethodInfo& m : t->ownMethods())
      (t == &type ? own : inherited).push_back(Signature(m) + (t == &type ? "" : " (" + links.name(t->name()) + ")"));
  own.insert(own.end(), inherited.begin(), inherited.end());
  if (!own.empty()) out << "Methods data can bind: " << Join(own, ", ") << ".\n\n";
}

void WriteNetwork(std::ostream& out, const TypeInfo& type) {
  const NetTypeInfo* own = type.findExtension<NetTypeInfo>();
  if (!own) return;
  NetTable(type);  // resolves the dirty bits
  std::vector<std::string> vars;
  for (const SyncVarInfo& v : own->vars)
    vars.push_back("`" + v.name + "` (bit " + std::to_string(v.bit) + (v.hook ? ", change hook" : "") + ")");
  if (!vars.empty()) out << "Synchronised variables: " << Join(vars, ", ") << ".\n\n";
  const std::pair<NetCallKind, const char*> kinds[] = {
      {NetCallKind::Cmd, "Commands"}, {NetCallKind::Rpc, "RPCs"}, {NetCallKind::TargetRpc, "Target RPCs"}};
  for (const auto& [kind, title] : kinds) {
    std::vector<std::string> calls;
    for (const NetCallInfo& c : own->calls)
      if (c.kind == kind) calls.push_back("`" + c.name + "`" + (c.channel == kUnreliableChannel ? " (unreliable)" : ""));
    if (!calls.empty()) out << title << ": " << Join(calls, ", ") << ".\n\n";
  }
}

void WriteComponent(std::ostream& out, const TypeInfo& type, const std::vector<const TypeInfo*>& all,
                    const Linker& links) {
  out << "### " << type.name() << "\n\n";
  std::vector<std::string> facts;
  if (type.base()) facts.push_back("Base " + links.name(type.base()->name()));
  std::vector<std::string> derived;
  for (const TypeInfo* t : all)
    if (t->base() == &type) derived.push_back(links.name(t->name()));
  if (!derived.empty()) facts.push_back("derived: " + Join(derived, ", "));
  if (type.abstract()) facts.push_back("abstract: a base for others, not placed in data");
  if (type.singleton()) facts.push_back("singleton: one of its kind in a world");
  const TypeInfo* behaviour = TypeRegistry::Instance().find<NetworkBehaviour>();
  if (behaviour && type.isA(*behaviour)) facts.push_back("networked: its object needs a `NetworkIdentity`");
  if (!facts.empty()) out << Join(facts, "; ") << ".\n\n";
  WriteFields(out, type, links);
  WriteMethods(out, type, links);
  WriteNetwork(out, type);
}

void WriteDataType(std::ostream& out, const DataTypeDescription& d, const Linker& links) {
  out << "### " << d.name << "\n\n";
  if (d.enumeration) {
    std::vector<std::string> values;
    for (const auto& v : d.values) values.push_back("`" + v.name + "` (" + std::to_string(v.number) + ")");
    out << "Values: " << Join(values, ", ") << ".\n\n";
    return;
  }
  if (d.fields.empty()) {
    out << "No fields.\n\n";
    return;
  }
  out << "| field | type | default |\n|---|---|---|\n";
  for (const auto& f : d.fields)
    out << "| `" << f.name << "` | " << links.type(f.type) << " | " << Code(FloatsShortened(f.defaultValue)) << " |\n";
  out << "\n";
}

}  // namespace

std::string ComponentReference() {
  TypeRegistry& registry = TypeRegistry::Instance();
  const std::vector<const TypeInfo*> types = registry.all();  // in name order
  const std::vector<DataTypeDescription> dataTypes = registry.dataTypes();
  Linker links;
  for (const TypeInfo* t : types) links.add(t->name());
  for (const auto& d : dataTypes) links.add(d.name);

  std::ostringstream out;
  out << "# Component types\n\n"
      << "<!-- Written by norvo-docs from the type registry; do not edit by hand. -->\n"
      << "Every component type, record and enumeration that the `norvo` program registers, generated from its type\n"
      << "registry. After adding or changing a registered type, regenerate this page with\n\n"
      << "```sh\n" << kComponentReferenceCommand << "\n```\n\n"
      << "(`tests/docs/components_doc_test.cpp` fails while it is out of date).\n\n"
      << "- **Fields** are the keys a component entry of a scene or template may set ([data-format.md](data-format.md));\n"
      << "  fields of a base type are marked with it. The default is what a new instance holds, written as data writes\n"
      << "  it. Types: `bool`; `int` and sized integers (`uint8`, `int64`, …); `float`; `string`; `vector2` and `vector3`\n"
      << "  (`[x, y]`, `[x, y, z]`); `rotation` (Euler degrees or a quaternion); `colour`; `[T]`, an array of T;\n"
      << "  `object reference` and `T reference` (`{\"ref\": id}`, `{\"template\": path}` or `null`); `sound clip` (a clip\n"
      << "  name or `null`); `event` (calls bound in data, [interface.md](interface.md)); and the records and\n"
      << "  enumerations below.\n"
      << "- **Methods data can bind** are reached by name with the parameters shown: interface events, animation events,\n"
      << "  timers (`Invoke`) and messages (`SendMessage`).\n"
      << "- **Networked** types list their synchronised variables (with their dirty bits) and their networked calls.\n\n";

  out << "Components: ";
  std::vector<std::string> index;
  for (const TypeInfo* t : types) index.push_back(links.name(t->name()));
  out << Join(index, " · ") << ".\n\n";
  out << "Records and enumerations: ";
  index.clear();
  for (const auto& d : dataTypes) index.push_back(links.name(d.name));
  out << Join(index, " · ") << ".\n\n";

  out << "## Components\n\n";
  for (const TypeInfo* t : types) WriteComponent(out, *t, types, links);
  out << "## Records and enumerations\n\n";
  for (const auto& d : dataTypes) WriteDataType(out, d, links);
  std::string page = out.str();
  page.pop_back();  // one newline at the end of the file
  return page;
}

std::string StateLayoutReference() {
  std::ostringstream out;
  out << "# State layout of networked components\n\n"
      << "<!-- Written by norvo-docs from the type registry; do not edit by hand. -->\n"
      << "What each networked component of the `norvo` program puts in a state block ([protocol.md](protocol.md)):\n"
      << "its synchronised variables in the order they travel, base classes first, with their dirty bits and\n"
      << "encodings. A Spawn's block holds every variable in this order without a mask; a SyncVars block holds the\n"
      << "packed dirty mask, then the variables whose bit is set, in this order. Regenerate with\n\n"
      << "```sh\n" << kComponentReferenceCommand << "\n```\n\n"
      << "(`tests/docs/components_doc_test.cpp` fails while it is out of date). A networked component without\n"
      << "synchronised variables has an empty state and is not listed.\n\n";
  const TypeInfo* behaviour = TypeRegistry::Instance().find<NetworkBehaviour>();
  for (const TypeInfo* t : TypeRegistry::Instance().all()) {
    if (!behaviour || !t->isA(*behaviour)) continue;
    const NetClassTable& table = NetTable(*t);
    if (table.vars.empty()) continue;
    out << "## " << t->name() << "\n\n| # | variable | bit | encoding | declared by |\n|---|---|---|---|---|\n";
    int order = 0;
    for (const SyncVarInfo* v : table.vars) {
      const TypeInfo* declaring = t;
      for (const TypeInfo* b = t; b; b = b->base())
        if (const NetTypeInfo* own = b->findExtension<NetTypeInfo>())
          for (const SyncVarInfo& mine : own->vars)
            if (&mine == v) declaring = b;
      out << "| " << ++order << " | `" << v->name << "` | " << v->bit << " | " << v->encoding << " | "
          << declaring->name() << " |\n";
    }
    out << "\n";
  }
  std::string page = out.str();
  page.pop_back();
  return page;
}

}  // namespace norvo
