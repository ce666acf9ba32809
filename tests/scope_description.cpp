/*
 * Turns a FileScopes into text, one line per region, declaration, type, used unit and include,
 * then one unit line. Enums show as integers and names come through Letters or NameOf, so two
 * results can be compared as whole strings.
 */
#include "scope_description.h"

std::string DescribeScopes(const FileScopes& scopes) {
  std::string text;
  // Each part is followed by one space, so add("uses", "A", "b", "3") writes "uses A b 3 \n".
  const auto add = [&text](auto... parts) {
    ((text += parts, text += ' '), ...);
    text += '\n';
  };
  using std::to_string;
  for (const ScopeRegion& region : scopes.regions) {
    add("region", to_string(region.begin), to_string(region.end), to_string(region.parent),
        to_string(static_cast<int>(region.kind)), std::string(scopes.Letters(region.selfType)));
  }
  for (const Declaration& declaration : scopes.declarations) {
    add("declaration", std::string(scopes.NameOf(declaration)), to_string(declaration.at),
        to_string(declaration.region), to_string(declaration.source), to_string(declaration.line),
        to_string(declaration.owner), to_string(declaration.type),
        to_string(static_cast<int>(declaration.kind)), to_string(declaration.exported),
        to_string(declaration.repeats));
  }
  for (const TypeDeclaration& type : scopes.types)
    add("type", std::string(scopes.Letters(type.name)), std::string(scopes.Letters(type.ancestor)));
  for (const UsedUnit& used : scopes.uses) {
    add("uses", std::string(scopes.Letters(used.name)), std::string(scopes.Letters(used.path)),
        to_string(used.from));
  }
  for (const IncludeDirective& include : scopes.includes)
    add("include", to_string(include.at), include.key, to_string(include.inInterface));
  // The unit line comes last and is written even when every list is empty.
  add("unit", to_string(scopes.isUnit), std::string(scopes.Letters(scopes.unitName)),
      to_string(scopes.interfaceEnd));
  return text;
}
