#pragma once
namespace sk {
class Registry;
}
// Registers the gameplay components, records and data assets under their content names.
void registerGameplayTypes(sk::Registry& registry);
