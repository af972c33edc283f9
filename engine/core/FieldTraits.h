#pragma once
// The name of a field type's scene-file form, without the form itself.
//
// FieldTraits<T> (Fields.h) reads, writes and remaps fields of type T. A
// header whose type has a form of its own declares it here,
//   template <> struct FieldTraits<Material>;
// and defines it in a separate header (MaterialField.h) that the .cpp files
// registering such fields include. The type's own header then stays free of
// the JSON library, and a registration that forgets the form's header fails
// to compile instead of reading the field some other way.
#include <cstdint>
#include <unordered_map>

namespace ish {

class Object;
class LoadContext;

template <typename T, typename Enable = void>
struct FieldTraits;

// Source object/component slot → its copy, while a template is spawned.
using CloneMap = std::unordered_map<uint32_t, Object*>;

}  // namespace ish
