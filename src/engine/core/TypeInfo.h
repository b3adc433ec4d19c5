#pragma once

namespace lumbera {

// Run-time type of an engine object: its simple name and its base, so code can ask "is this a T?" without RTTI
// and scripts and templates can name types.
struct TypeInfo {
    const char* name;
    const TypeInfo* base;

    bool IsA(const TypeInfo& other) const {
        for (const TypeInfo* t = this; t; t = t->base)
            if (t == &other) return true;
        return false;
    }
};

} // namespace lumbera

// Declares the static and virtual type accessors of an engine object class.
#define LUMBERA_TYPE(Class, Base)                                                                                      \
public:                                                                                                                \
    static const ::lumbera::TypeInfo& StaticType() {                                                                   \
        static const ::lumbera::TypeInfo info{#Class, &Base::StaticType()};                                            \
        return info;                                                                                                   \
    }                                                                                                                  \
    const ::lumbera::TypeInfo& Type() const override { return StaticType(); }                                          \
                                                                                                                       \
private:
