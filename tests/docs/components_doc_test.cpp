// docs/components.md is the registry's own account of the types data can name, and
// docs/state-layout.md its account of what networked components put on the wire: both are
// regenerated here from every type the game links and must equal the committed pages.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "component_reference.h"
#include "platform/engine/reflection.h"

namespace norvo {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Fails with the first differing line unless the committed page equals the generated one.
void ExpectCommitted(const char* path, const char* name, const std::string& generated) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream committed;
  committed << file.rdbuf();
  if (committed.str() == generated) return;

  const std::vector<std::string> want = Lines(generated), have = Lines(committed.str());
  size_t line = 0;
  while (line < want.size() && line < have.size() && want[line] == have[line]) ++line;
  ADD_FAILURE() << name << " is out of date; run `" << kComponentReferenceCommand << "`\n"
                << "first difference at line " << line + 1 << ":\n"
                << "  committed: " << (line < have.size() ? have[line] : "(end of file)") << "\n"
                << "  generated: " << (line < want.size() ? want[line] : "(end of file)");
}

TEST(ComponentReference, TheCommittedPageIsTheRegistrysOwn) {
  ExpectCommitted(NORVO_COMPONENTS_DOC, "docs/components.md", ComponentReference());
}

TEST(StateLayoutReference, TheCommittedPageIsTheRegistrysOwn) {
  ExpectCommitted(NORVO_STATE_LAYOUT_DOC, "docs/state-layout.md", StateLayoutReference());
}

TEST(ComponentReference, ListsEveryRegisteredTypeWithItsFields) {
  const std::string page = ComponentReference();
  for (const TypeInfo* t : TypeRegistry::Instance().all()) {
    EXPECT_NE(page.find("\n### " + t->name() + "\n"), std::string::npos) << t->name();
    for (const FieldInfo& f : t->ownFields())
      EXPECT_NE(page.find("| `" + f.name + "`"), std::string::npos) << t->name() << "::" << f.name;
  }
  for (const DataTypeDescription& d : TypeRegistry::Instance().dataTypes())
    EXPECT_NE(page.find("\n### " + d.name + "\n"), std::string::npos) << d.name;
}

}  // namespace
}  // namespace norvo
