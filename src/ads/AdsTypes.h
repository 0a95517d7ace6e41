#pragma once
namespace sk {
class Registry;
}
// Registers the ads components, records and data assets under their content names.
void registerAdsTypes(sk::Registry& registry);
