/*
 * Turns JSON documents into trees of detached objects, for scenes and prefabs alike. A
 * SceneBuilder serves one document: it walks the JSON recursively, creates objects and components,
 * and loads their fields through the registered type data. A reference may point at an object that
 * comes later, so references are queued during the walk and resolved in a second pass, using the
 * id and name tables the walk has filled. Placed prefabs are fetched from the engine. A problem is
 * thrown as a SceneError, and the partly built trees are freed as it unwinds.
 */
#include "engine/core/SceneLoader.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/files/JsonFile.h"
#include "engine/files/Printable.h"
#include "engine/log/Log.h"

#include <unordered_map>
#include <unordered_set>

namespace ish {
namespace {

// Roots have depth 0 and depth 128 still passes, so a chain of 129 objects loads and one more
// level fails. This bounds the recursion of build_object.
constexpr int kMaxDepth = 128;  // object nesting in one file

}  // namespace

// JsonFileError becomes SceneError so that callers need to catch one type;
// SceneManager::advance_async, for one, catches nothing else.
nlohmann::json read_json_file(const std::filesystem::path& file) {
    try {
        return JsonFile::read(file, JsonLimits::scene_file());
    } catch (const JsonFileError& e) {
        throw SceneError(e.what());
    }
}

// Builds one file's objects. Objects are built detached (templates of the
// file); references between them are resolved once all exist.
class SceneBuilder final : public LoadContext {
public:
    SceneBuilder(std::string file, Engine& engine) : file_(std::move(file)), engine_(engine) {}

    // Callers rely on this not returning: lookup dereferences its iterator right after the check
    // that calls it. The text is put together before the Scopes unwind, so path_ still names the
    // failing value.
    [[noreturn]] void fail(const std::string& problem) override {
        throw SceneError(file_ + ": " + where() + ": " + problem);
    }
    [[nodiscard]] std::string where() const override {
        std::string out;
        for (const auto& p : path_) out += "/" + p;
        return out.empty() ? "/" : out;
    }
    // Copies path_ as well as the reference, because the Scopes have popped that path by the time
    // the reference is resolved, and an error must still name the field.
    void defer_object(const nlohmann::json& ref, std::function<void(SceneObject*, LoadContext&)> resolve) override {
        deferred_.push_back(Deferred{ref, std::move(resolve), path_});
    }

    // Builds the root objects under `key`: one object for "object", an array for any other key.
    // References are only queued here, so resolve_references has to follow while the returned
    // objects are alive.
    std::vector<std::unique_ptr<SceneObject>> build_list(const nlohmann::json& doc, const char* key) {
        if (!doc.is_object()) fail("expected an object at the top of the file");
        if (!doc.contains(key)) fail(std::string("missing \"") + key + "\"");
        for (const auto& [k, v] : doc.items()) {
            if (k != "objects" && k != "object" && k != "settings") {
                Scope s(*this, k);
                fail("unknown key " + quote(k));
            }
        }
        std::vector<std::unique_ptr<SceneObject>> roots;
        Scope s(*this, key);
        const nlohmann::json& list = doc[key];
        // A single object adds no index to the path: its name is at /object/name, while that of
        // the first array element is at /objects/0/name.
        if (std::string(key) == "object") {
            roots.push_back(build_object(list, 0));
        } else {
            if (!list.is_array()) detail::wrong_type(*this, "an array of objects", list);
            for (std::size_t i = 0; i < list.size(); ++i) {
                Scope item(*this, std::to_string(i));
                roots.push_back(build_object(list[i], 0));
            }
        }
        return roots;
    }

    // Notes the prefabs that `doc` (a scene file) places exactly once and
    // does not name as a field's template.
    void find_single_prefabs(const nlohmann::json& doc) {
        // This runs ahead of build_list on unchecked JSON, so values of an unexpected kind are
        // passed over and left for the build to report. With "Car" placed once, "Tree" three
        // times, and "Shell" placed once but also named in a component field, only "Car" is noted.
        std::unordered_map<std::string, int> placed;
        std::unordered_set<std::string> referred;
        // Field values anywhere below `v`: {"prefab": name} names a template.
        auto scan_values = [&](const nlohmann::json& v, auto& self) -> void {
            if (v.is_object()) {
                // Matches even an object that has further keys. A name counted as referred without
                // need costs one template copy; a missed one could turn a template that a field
                // points to into a scene object.
                if (auto it = v.find("prefab"); it != v.end() && it->is_string()) referred.insert(it->get<std::string>());
                for (const auto& item : v) self(item, self);
            } else if (v.is_array()) {
                for (const auto& item : v) self(item, self);
            }
        };
        auto scan_objects = [&](const nlohmann::json& list, auto& self) -> void {
            if (!list.is_array()) return;
            for (const auto& o : list) {
                if (!o.is_object()) continue;
                if (auto it = o.find("prefab"); it != o.end() && it->is_string()) ++placed[it->get<std::string>()];
                if (auto it = o.find("components"); it != o.end()) scan_values(*it, scan_values);
                if (auto it = o.find("overrides"); it != o.end()) scan_values(*it, scan_values);
                if (auto it = o.find("children"); it != o.end()) self(*it, self);
            }
        };
        if (!doc.is_object()) return;
        if (auto it = doc.find("objects"); it != doc.end()) scan_objects(*it, scan_objects);
        if (auto it = doc.find("settings"); it != doc.end()) scan_values(*it, scan_values);
        for (const auto& [name, count] : placed) {
            if (count == 1 && !referred.contains(name)) placed_once_.insert(name);
        }
    }

    // Second pass, run once build_list has registered the objects. A callback must not defer
    // further references, since growing deferred_ would invalidate this loop.
    void resolve_references() {
        for (auto& d : deferred_) {
            path_ = d.path;
            SceneObject* target = nullptr;
            const nlohmann::json& ref = d.ref;
            if (ref.is_null()) {
                target = nullptr;
            } else if (ref.is_object()) {
                if (ref.size() != 1 || !ref["prefab"].is_string()) fail("expected {\"prefab\": name}");
                // The field gets the engine's template itself, not a copy. This is why
                // find_single_prefabs leaves out prefabs that are named in fields.
                target = const_cast<SceneObject*>(&load_prefab(ref["prefab"].get<std::string>()));
            } else if (ref.is_string()) {
                std::string name = ref.get<std::string>();
                // The suffix is cut only if it is a registered type. With Hinge registered,
                // "Door:Hinge" looks up "Door"; otherwise the whole text is the name, so names may
                // contain colons.
                if (auto colon = name.rfind(':'); colon != std::string::npos &&
                                                 Registry::instance().find(name.substr(colon + 1)) != nullptr) {
                    name = name.substr(0, colon);
                }
                target = lookup(name);
            } else {
                detail::wrong_type(*this, "an object name, {\"prefab\": name} or null", ref);
            }
            d.resolve(target, *this);
        }
        deferred_.clear();
    }

private:
    struct Deferred {
        nlohmann::json ref;
        std::function<void(SceneObject*, LoadContext&)> resolve;
        std::vector<std::string> path;
    };
    // Adds one path part for as long as it lives. The destructor pops it, so the path stays right
    // on early exits and exceptions too.
    struct Scope {
        // Path parts are keys of the file: kept printable for messages.
        Scope(SceneBuilder& b, std::string_view part) : b_(b) { b_.path_.push_back(printable(part, 60)); }
        ~Scope() { b_.path_.pop_back(); }
        SceneBuilder& b_;
    };

    // Puts the place that asked for the prefab in front of the prefab's own error, so the message
    // shows both.
    const SceneObject& load_prefab(const std::string& name) {
        try {
            return engine_.prefab(name);
        } catch (const SceneError& e) {
            fail("in prefab " + quote(name) + ": " + e.what());
        }
    }

    // An id wins over a name: if one object has the id "Boss" and another the name "Boss", the
    // reference goes to the first.
    SceneObject* lookup(const std::string& name) {
        if (auto it = by_id_.find(name); it != by_id_.end()) return it->second;
        auto range = by_name_.equal_range(name);
        if (range.first == range.second) fail("dangling reference " + quote(name) + ": no object of that id or name");
        SceneObject* found = range.first->second;
        if (std::next(range.first) != range.second) {
            fail("ambiguous reference " + quote(name) + ": several objects have that name (give one an \"id\")");
        }
        return found;
    }

    // Registers o and its descendants by name. It must run on a prefab instance before the placing
    // object's own "children" are added: build_object registers those itself, and a second entry
    // would make their names ambiguous.
    void index(SceneObject& o) {
        by_name_.emplace(o.name, &o);
        for (Transform* c : o.transform().children()) index(c->object());
    }

    // Starts from a prefab instance or an empty object and lays the keys of j over it, so an
    // absent key leaves the prefab's value in place. Children are built by recursion with depth +
    // 1.
    std::unique_ptr<SceneObject> build_object(const nlohmann::json& j, int depth) {
        if (depth > kMaxDepth) fail("objects nested deeper than " + std::to_string(kMaxDepth));
        if (!j.is_object()) detail::wrong_type(*this, "an object", j);
        std::unique_ptr<SceneObject> o;
        if (j.contains("prefab")) {
            Scope s(*this, "prefab");
            if (!j["prefab"].is_string()) detail::wrong_type(*this, "a prefab name", j["prefab"]);
            const std::string name = j["prefab"].get<std::string>();
            // The cache is asked before load_prefab, whose lookup may itself fill it. A prefab
            // that was cached earlier is copied, as it may be in use elsewhere.
            const bool fresh = placed_once_.contains(name) && !engine_.prefab_cached(name);
            const SceneObject& tpl = load_prefab(name);
            // A prefab this file places once and nothing refers to is not
            // kept as a template next to its one copy: the template itself
            // becomes the instance (a later load reads the file again).
            if (fresh) o = engine_.take_prefab(name);
            // Without a taken template, the instance is an ordinary copy. After a successful take,
            // tpl must not be treated as a separate object.
            if (o == nullptr) o = engine_.copy_detached(tpl);
            o->template_ = true;
            // Objects inside the instance can be referred to by their names.
            for (Transform* c : o->transform().children()) index(c->object());
        } else {
            o = std::make_unique<SceneObject>();
            o->template_ = true;
        }
        SceneObject& obj = *o;
        // A misspelt key stops the load instead of being dropped. "comment" is accepted but not
        // read, so files can carry notes.
        static const std::unordered_set<std::string> known = {"name",  "id",         "tag",      "layer",
                                                              "active", "position",  "rotation", "scale",
                                                              "components", "children", "prefab", "overrides",
                                                              "comment"};
        for (const auto& [k, v] : j.items()) {
            if (!known.contains(k)) {
                Scope s(*this, k);
                fail("unknown key " + quote(k));
            }
        }
        // A prefab instance may leave out the name and keep the template's; a plain object must
        // have one.
        if (j.contains("name")) {
            Scope s(*this, "name");
            FieldTraits<std::string>::load(obj.name, j["name"], *this);
        } else if (!j.contains("prefab")) {
            fail("object without a \"name\"");
        }
        if (j.contains("id")) {
            Scope s(*this, "id");
            std::string id;
            FieldTraits<std::string>::load(id, j["id"], *this);
            // emplace keeps an existing entry and reports it, which catches the second use. The
            // table covers ids written in this document, not those in a prefab's own file.
            if (!by_id_.emplace(id, &obj).second) fail("id " + quote(id) + " used twice");
        }
        if (j.contains("tag")) {
            Scope s(*this, "tag");
            std::string tag;
            FieldTraits<std::string>::load(tag, j["tag"], *this);
            obj.tag_ = tag;
        }
        if (j.contains("layer")) {
            Scope s(*this, "layer");
            int layer = 0;
            FieldTraits<int>::load(layer, j["layer"], *this);
            if (layer < 0 || layer > 31) fail("layer " + std::to_string(layer) + " is not in 0..31");
            obj.set_layer(layer);
        }
        if (j.contains("active")) {
            Scope s(*this, "active");
            bool active = true;
            FieldTraits<bool>::load(active, j["active"], *this);
            obj.active_self_ = active;
        }
        if (j.contains("position")) {
            Scope s(*this, "position");
            glm::vec3 p(0.0f);
            FieldTraits<glm::vec3>::load(p, j["position"], *this);
            obj.transform().set_local_position(p);
        }
        if (j.contains("rotation")) {
            Scope s(*this, "rotation");
            glm::quat q(1, 0, 0, 0);
            FieldTraits<glm::quat>::load(q, j["rotation"], *this);
            obj.transform().set_local_rotation(q);
        }
        if (j.contains("scale")) {
            Scope s(*this, "scale");
            glm::vec3 sc(1.0f);
            // A single number scales evenly: 2 becomes (2, 2, 2).
            if (j["scale"].is_number()) sc = glm::vec3(j["scale"].get<float>());
            else FieldTraits<glm::vec3>::load(sc, j["scale"], *this);
            obj.transform().set_local_scale(sc);
        }
        // Handled before "components", so an override cannot reach a component that this same
        // entry adds.
        if (j.contains("overrides")) {
            Scope s(*this, "overrides");
            const auto& ov = j["overrides"];
            if (!ov.is_object()) detail::wrong_type(*this, "an object of component types", ov);
            for (const auto& [type_name, fields] : ov.items()) {
                Scope t(*this, type_name);
                Component* c = obj.find_component(type_name);
                if (c == nullptr) fail("the prefab has no component " + quote(type_name));
                // Nothing is skipped here: "enabled" or "comment" inside an override is looked up
                // as a field of the component.
                load_fields(*c, fields, {});
            }
        }
        if (j.contains("components")) {
            Scope s(*this, "components");
            const auto& list = j["components"];
            if (!list.is_array()) detail::wrong_type(*this, "an array of components", list);
            for (std::size_t i = 0; i < list.size(); ++i) {
                Scope item(*this, std::to_string(i));
                build_component(obj, list[i]);
            }
        }
        // Done after "name" was read, so a renamed instance is found by its new name and not by
        // the prefab's.
        by_name_.emplace(obj.name, &obj);
        if (j.contains("children")) {
            Scope s(*this, "children");
            const auto& list = j["children"];
            if (!list.is_array()) detail::wrong_type(*this, "an array of objects", list);
            for (std::size_t i = 0; i < list.size(); ++i) {
                Scope item(*this, std::to_string(i));
                obj.own_child(build_object(list[i], depth + 1));
            }
        }
        return o;
    }

    void build_component(SceneObject& obj, const nlohmann::json& j) {
        if (!j.is_object()) detail::wrong_type(*this, "a component object", j);
        if (!j.contains("type")) fail("component without a \"type\"");
        std::string type_name;
        {
            // This Scope closes before the fields are read; otherwise their errors would be
            // reported below /type.
            Scope s(*this, "type");
            FieldTraits<std::string>::load(type_name, j["type"], *this);
            const TypeInfo* type = Registry::instance().find(type_name);
            if (type == nullptr) fail("unknown component type " + quote(type_name));
            if (!type->create) fail("component type \"" + type_name + "\" cannot be created");
            obj.attach_component(type->create(), *type);
        }
        // Relies on attach_component appending, so that the last entry is the new component.
        Component& c = *obj.components_.back();
        if (j.contains("enabled")) {
            Scope s(*this, "enabled");
            bool on = true;
            FieldTraits<bool>::load(on, j["enabled"], *this);
            c.enabled_ = on;
        }
        load_fields(c, j, {"type", "enabled", "comment"});
    }

    // Loads the keys of j into fields of the same name. Fields that j does not mention keep their
    // value, which for an override is the prefab's.
    void load_fields(Component& c, const nlohmann::json& j, const std::unordered_set<std::string>& skip) {
        if (!j.is_object()) detail::wrong_type(*this, "an object of fields", j);
        for (const auto& [name, value] : j.items()) {
            if (skip.contains(name)) continue;
            Scope s(*this, name);
            const FieldInfo* f = c.type().find_field(name);
            if (f == nullptr) fail("unknown field " + quote(name) + " of \"" + c.type_name() + "\"");
            f->load(c, value, *this);
        }
    }

    std::string file_;
    Engine& engine_;
    std::vector<std::string> path_;
    std::vector<Deferred> deferred_;
    std::unordered_set<std::string> placed_once_;  // see find_single_prefabs
    // Both tables hold plain pointers into trees owned by the caller of build_list. Moving the
    // owning unique_ptrs does not move the objects, so the pointers stay good while the trees
    // live.
    std::unordered_map<std::string, SceneObject*> by_id_;
    std::unordered_multimap<std::string, SceneObject*> by_name_;
};

// The prefab count comes first because build_object consults it. Without a "settings" key the
// result keeps its default empty object.
std::unique_ptr<BuiltScene> build_scene(const nlohmann::json& doc, const std::string& file, Engine& engine) {
    SceneBuilder builder(file, engine);
    builder.find_single_prefabs(doc);
    auto built = std::make_unique<BuiltScene>();
    built->roots = builder.build_list(doc, "objects");
    builder.resolve_references();
    if (doc.is_object() && doc.contains("settings")) built->settings = doc["settings"];
    return built;
}

std::unique_ptr<BuiltScene> load_scene_file(const std::filesystem::path& file, Engine& engine) {
    return build_scene(read_json_file(file), file.string(), engine);
}

// No prefab count is made here, so a prefab placed inside another is copied from its template.
std::unique_ptr<SceneObject> load_prefab_file(const std::filesystem::path& file, Engine& engine) {
    const nlohmann::json doc = read_json_file(file);
    SceneBuilder builder(file.string(), engine);
    // A document with neither key falls through to "objects", and build_list reports that key as
    // missing.
    const char* key = doc.is_object() && doc.contains("object") ? "object" : "objects";
    auto roots = builder.build_list(doc, key);
    builder.resolve_references();
    if (roots.size() != 1) throw SceneError(file.string() + ": a prefab holds exactly one object");
    return std::move(roots.front());
}

}  // namespace ish

namespace ish {
// Defaulted here and not in the header, where SceneObject is only declared: destroying the
// unique_ptrs in roots needs the complete type.
BuiltScene::BuiltScene() = default;
BuiltScene::~BuiltScene() = default;
BuiltScene::BuiltScene(BuiltScene&&) noexcept = default;
BuiltScene& BuiltScene::operator=(BuiltScene&&) noexcept = default;
}  // namespace ish
