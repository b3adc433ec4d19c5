#pragma once

#include "script/binding/BindingClass.h"

#include <string>

namespace lumbera::script {

// A script class taking the steps of a component's field list (Fields<T>), so one list of a component's
// members serves both its templates and scripts. To scripts, references and lists of references are plain
// read-write properties.
template <class T> class ClassFields {
public:
    explicit ClassFields(Class<T>& cls) : cls_(&cls) {}

    template <auto Member> ClassFields& Field(const std::string& name) {
        cls_->template Field<Member>(name);
        return *this;
    }
    template <auto Getter, auto Setter> ClassFields& Property(const std::string& name) {
        cls_->template Property<Getter, Setter>(name);
        return *this;
    }
    template <auto Member> ClassFields& Reference(const std::string& name) { return Field<Member>(name); }
    template <auto Member> ClassFields& ReferenceList(const std::string& name) { return Field<Member>(name); }

private:
    Class<T>* cls_;
};

} // namespace lumbera::script
