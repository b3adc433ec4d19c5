#pragma once

#include "engine/scene/FieldValue.h"

#include <optional>
#include <string>
#include <vector>

namespace lumbera {

// A reference as a template stores it: a path from the template root ("" the root) and, optionally, the
// type name of the component meant on that object. Empty (null in the file) when absent.
struct TemplateRef {
    bool present = false;
    std::string path;
    std::string component;
};

// One field value. For ObjectRef and ObjectRefList fields, refs holds the references (value is unused);
// they are resolved against the built copy when the template is instantiated.
struct TemplateField {
    std::string name;
    FieldKind kind = FieldKind::Any;
    FieldValue value;
    std::vector<TemplateRef> refs;
    bool isRef = false; // a reference kind (one or a list)
};

struct TemplateComponent {
    std::string type;
    bool enabled = true;
    std::vector<TemplateField> fields;
};

struct TemplateNode {
    std::string name;
    bool active = true;
    int layer = 0;
    std::vector<TemplateComponent> components;
    std::vector<TemplateNode> children;
};

} // namespace lumbera
