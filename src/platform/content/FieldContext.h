#pragma once
// Inside the content loader: what a field codec is offered while a file's field values are
// checked (nothing built yet) or set (on the built objects): object paths within the file,
// components by class, data assets and templates by name, sound clips and the mixer.
#include "platform/content/ContentLoader.h"
#include "platform/content/ObjectReader.h"
#include "platform/registry/Codecs.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace sk::content {

class FieldContext final : public LoadContext {
public:
    FieldContext(ContentLoader::State& st, bool checking, std::string& error);

    // Where the next value comes from.
    void at(const FieldSet& s, Node* holder);
    void atAsset(const std::string& file);
    const std::vector<std::unique_ptr<Node>>* roots = nullptr; // the scene's roots
    std::unordered_map<const Node*, std::shared_ptr<SceneObject>>* built = nullptr;

    bool checking() const override { return checking_; }
    const Registry& registry() const override;
    bool fail(const std::string& expected) override;
    void push(const std::string& segment) override { segments_.push_back(segment); }
    void pop() override {
        if (!segments_.empty()) segments_.pop_back();
    }
    bool object(const json& j, Ref<SceneObject>& out) override;
    bool component(const json& j, const TypeInfo& type, Ref<Component>& out) override;
    bool asset(const json& j, const TypeInfo& type, std::shared_ptr<void>& out) override;
    bool prefab(const json& j, TemplateRef& out) override;
    bool clip(const json& j, ClipRef& out) override;
    bool mixer(const json& j, MixerRef& out) override;

private:
    std::string pointer() const;
    // Resolves an object path; n stays null for a null reference.
    bool node(const json& j, const Node*& n);

    ContentLoader::State& st_;
    bool checking_;
    std::string& error_;
    std::string file_;
    std::string base_;
    std::vector<std::string> segments_;
    const Node* from_ = nullptr;
    const Node* scope_ = nullptr;
    bool inAsset_ = false;
};

// For the codec workers that only need a yes or no.
struct QuietContext final : LoadContext {
    explicit QuietContext(const Registry& r) : registry_(r) {}
    bool checking() const override { return false; }
    const Registry& registry() const override { return registry_; }
    bool fail(const std::string&) override { return false; }
    void push(const std::string&) override {}
    void pop() override {}
    bool object(const json&, Ref<SceneObject>&) override { return false; }
    bool component(const json&, const TypeInfo&, Ref<Component>&) override { return false; }
    bool asset(const json&, const TypeInfo&, std::shared_ptr<void>&) override { return false; }
    bool prefab(const json&, TemplateRef&) override { return false; }
    bool clip(const json&, ClipRef&) override { return false; }
    bool mixer(const json&, MixerRef&) override { return false; }
    const Registry& registry_;
};

} // namespace sk::content
