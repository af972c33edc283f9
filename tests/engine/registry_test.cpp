// The registry's bases: a type that names its base with `t.base<B>()` has the
// base's fields and operations before its own, whatever order the types were
// registered in, and a base registered only as a base is no scene-file type.
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace ish;

namespace {

class Shape : public Component {
public:
    float size = 1.0f;
    std::string label = "shape";
    int pokes = 0;
    void Poke() { ++pokes; }
    virtual void Grow() { size += 1.0f; }
};

class Box : public Shape {
public:
    float depth = 2.0f;
    std::string box_label;  // takes the base's "label"
    void Grow() override { size += 10.0f; }
};

class TallBox : public Box {
public:
    float height = 3.0f;
    void Stretch() { height *= 2.0f; }
};

// Registered in this order on purpose: the most derived type first, its base
// last (static initialisers of one file run in the order they are written).
ISH_REGISTER_TYPE(TallBox) {
    t.base<Box>();
    t.field("height", &TallBox::height);
    t.op("Stretch", &TallBox::Stretch);
}

ISH_REGISTER_TYPE(Box) {
    t.base<Shape>();
    t.field("depth", &Box::depth);
    t.field("label", &Box::box_label);
}

ISH_REGISTER_BASE(Shape) {
    t.field("size", &Shape::size);
    t.field("label", &Shape::label);
    t.op("Poke", &Shape::Poke);
    t.op("Grow", &Shape::Grow);
}

std::vector<std::string> field_names(const TypeInfo& type) {
    std::vector<std::string> out;
    for (const FieldInfo& f : type.fields) out.push_back(f.name);
    return out;
}

std::vector<std::string> op_names(const TypeInfo& type) {
    std::vector<std::string> out;
    for (const OpInfo& op : type.ops) out.push_back(op.name);
    return out;
}

using Names = std::vector<std::string>;

TEST(Registry, ADerivedTypeHasItsBasesFieldsAndOperationsFirstWhateverTheRegistrationOrder) {
    Engine engine;
    const TypeInfo* tall = Registry::instance().find("TallBox");
    ASSERT_NE(tall, nullptr);
    // An own field of the base's name takes the base's place.
    EXPECT_EQ(field_names(*tall), (Names{"size", "label", "depth", "height"}));
    EXPECT_EQ(op_names(*tall), (Names{"Poke", "Grow", "Stretch"}));
    EXPECT_EQ(tall->op_index("Stretch"), 2);

    const std::string file = R"({"objects": [
        {"name": "T", "components": [{"type": "TallBox", "size": 5, "label": "tall", "depth": 6, "height": 7}]}]})";
    engine.attach_trees(std::move(build_scene(nlohmann::json::parse(file), "t.json", engine)->roots));
    SceneObject* object = engine.find("T");
    ASSERT_NE(object, nullptr);
    auto* box = object->get_component<TallBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->size, 5.0f);
    EXPECT_EQ(box->box_label, "tall");
    EXPECT_EQ(box->label, "shape");
    EXPECT_EQ(box->depth, 6.0f);
    EXPECT_EQ(box->height, 7.0f);

    // The base's operations run on the derived object, virtual ones as overridden.
    EXPECT_TRUE(engine.call(*box, "Poke"));
    EXPECT_TRUE(engine.call(*box, "Grow"));
    EXPECT_EQ(box->pokes, 1);
    EXPECT_EQ(box->size, 15.0f);

    // A copy carries the base's fields too.
    SceneObject& copy = engine.instantiate(*object);
    auto* copied = copy.get_component<TallBox>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->size, 15.0f);
    EXPECT_EQ(copied->height, 7.0f);
}

TEST(Registry, ABaseRegisteredOnlyAsABaseIsNoSceneFileType) {
    Engine engine;
    EXPECT_EQ(Registry::instance().find("Shape"), nullptr);
    EXPECT_NE(Registry::instance().find(std::type_index(typeid(Shape))), nullptr);
    const auto names = Registry::instance().names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Shape"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Box"), 1);
    try {
        (void)build_scene(nlohmann::json::parse(R"({"objects": [{"name": "S", "components": [{"type": "Shape"}]}]})"),
                          "t.json", engine);
        ADD_FAILURE() << "a base-only type was accepted";
    } catch (const SceneError& e) {
        EXPECT_NE(std::string(e.what()).find("unknown component type \"Shape\""), std::string::npos) << e.what();
    }
}

class Marked : public Shape {};
ISH_REGISTER_TYPE(Marked) { t.base<Shape>(); }

TEST(Registry, WhatABaseGainsLaterReachesEveryTypeThatExtendsIt) {
    Engine engine;
    ASSERT_EQ(field_names(*Registry::instance().find("TallBox")), (Names{"size", "label", "depth", "height"}));
    Registry::instance().add_base<Shape>("Shape", [](TypeBuilder<Shape>& t) { t.field("pokes", &Shape::pokes); });
    EXPECT_EQ(field_names(*Registry::instance().find("TallBox")), (Names{"size", "label", "pokes", "depth", "height"}));
    EXPECT_EQ(field_names(*Registry::instance().find("Marked")), (Names{"size", "label", "pokes"}));
    EXPECT_EQ(op_names(*Registry::instance().find("TallBox")), (Names{"Poke", "Grow", "Stretch"}));
}

}  // namespace
