#pragma once
// Inside the content loader: what it keeps between loads (the templates and data assets read so
// far) and its steps. Reading files is in ContentJson, object trees in ObjectReader, field values
// in FieldContext, checking and building in ContentBuild.cpp, scenes in ContentLoader.cpp.
#include "platform/content/ContentJson.h"
#include "platform/content/ContentLoader.h"
#include "platform/content/ObjectReader.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sk {

class Registry;
class SceneObject;

struct ContentLoader::State : std::enable_shared_from_this<ContentLoader::State> {
    using Node = content::Node;
    using Built = std::unordered_map<const Node*, std::shared_ptr<SceneObject>>;

    Runtime* runtime = nullptr;
    std::filesystem::path assets;
    std::vector<SceneValidator> validators;
    const Registry& registry() const;

    struct TemplateEntry {
        std::unique_ptr<Node> root;
        bool checked = false;
        bool checking = false;
        std::size_t nodes = 0; // objects in one copy
        std::shared_ptr<Template> ref;
    };
    std::map<std::string, std::shared_ptr<TemplateEntry>> templates;
    std::set<std::string> parsingTemplates; // inline placements in progress (cycles)
    std::vector<std::string> checkingChain; // templates being checked, outermost first

    // "'A' -> 'B' -> 'A'" when `name` is being checked already, else "".
    std::string cycleTo(const std::string& name) const {
        auto it = std::find(checkingChain.begin(), checkingChain.end(), name);
        if (it == checkingChain.end()) return {};
        std::string chain;
        for (; it != checkingChain.end(); ++it) chain += "'" + *it + "' -> ";
        return chain + "'" + name + "'";
    }

    struct AssetEntry {
        const TypeInfo* type = nullptr;
        std::shared_ptr<void> data;
    };
    std::map<std::string, AssetEntry> assetsByName;
    std::set<std::string> loadingAssets;

    // Whether components of class `have` are a `want` (same class or derived from it).
    bool isA(const TypeInfo* have, const TypeInfo& want);
    std::map<std::pair<const TypeInfo*, const TypeInfo*>, bool> isACache;

    // Parses (once) a template file into its node tree; its own paths resolve in its root.
    std::shared_ptr<TemplateEntry> templateEntry(const std::string& name, content::ObjectReader& outer);
    // A template as the scene uses it: checked once, built anew for each copy.
    TemplateRef templateRef(const std::string& name, std::string& error);
    // A data asset by name: read, checked and built once.
    std::shared_ptr<void> asset(const std::string& name, const TypeInfo*& type, std::string& error);

    // Pass 1: every field of every object, template and data asset, with nothing built.
    bool checkTree(const std::vector<std::unique_ptr<Node>>& roots, std::string& error);
    // Pass 2: the objects and their components, hooks held back; then their fields.
    std::shared_ptr<SceneObject> makeObjects(const Node& n, Built& built);
    // Sets the fields of the objects built from `walk`; `sceneRoots` for absolute scene paths.
    bool setFields(const std::vector<Node*>& walk, const std::vector<std::unique_ptr<Node>>* sceneRoots, Built& built,
                   std::string& error, std::vector<BuiltComponent>* out);

    // assets/scenes/N.json, or the file that assets/scenes/index.json lists at N; a table that
    // names a file that is not there is an error of the table.
    std::filesystem::path scenePath(int index, std::string& error);
    bool loadDoc(const content::DocPtr& doc, Scene& scene, std::string& error);
    bool readRender(const content::Doc& doc, const content::json& v, RenderSettings& r, std::string& error);
};

} // namespace sk
