#pragma once
namespace sk {
class Registry;
}
// Registers the play components, records and data assets under their content names.
void registerPlayTypes(sk::Registry& registry);
