#pragma once
namespace sk {
class Registry;
}
// Registers the frontend components, records and data assets under their content names.
void registerFrontendTypes(sk::Registry& registry);
