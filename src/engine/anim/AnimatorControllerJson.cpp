/*
 * Turns the JSON text of an animator controller into an AnimatorControllerData, or into an error
 * text when a rule is broken. Parameters are read first, then layers, because conditions and
 * states refer to parameters by name and store their index. Within a layer, states are read before
 * transitions, which store the index of their destination state. The readers report a problem
 * through Fail on the JSON position concerned; it does not return, so the code after a check may
 * rely on it.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/anim/AnimHash.h"
#include "engine/core/JsonReader.h"

#include <cmath>

namespace lumbera {

namespace {

// Rejects infinities and NaN while the value is still a double, before it is narrowed to float.
float Finite(const JsonAt& v) {
    const double n = v.Number();
    if (!std::isfinite(n)) v.Fail("expected a finite number");
    return float(n);
}

// Only a missing key gives the fallback; a key that is present must hold a finite number.
float FiniteOr(const JsonAt& at, std::string_view key, float fallback) {
    return at.Has(key) ? Finite(at[key]) : fallback;
}

// Spells the types as the JSON does, for error messages. Trigger leaves the switch and is answered
// by the last return, so every path returns a value.
std::string_view TypeName(AnimParameterType t) {
    switch (t) {
    case AnimParameterType::Float:
        return "float";
    case AnimParameterType::Int:
        return "int";
    case AnimParameterType::Bool:
        return "bool";
    case AnimParameterType::Trigger:
        break;
    }
    return "trigger";
}

// before holds the parameters already read. Names must be unique among them, since conditions and
// states look a parameter up by its name.
AnimParameter ReadParameter(const JsonAt& at, const std::vector<AnimParameter>& before) {
    at.ExpectObject();
    AnimParameter p;
    p.name = at["name"].String();
    if (p.name.empty()) at["name"].Fail("a parameter has a name");
    for (const AnimParameter& q : before)
        if (q.name == p.name) at["name"].Fail("a second parameter '" + p.name + "'");
    p.hash = AnimHash(p.name);
    const std::string type = at["type"].String();
    if (type == "float")
        p.type = AnimParameterType::Float;
    else if (type == "int")
        p.type = AnimParameterType::Int;
    else if (type == "bool")
        p.type = AnimParameterType::Bool;
    else if (type == "trigger")
        p.type = AnimParameterType::Trigger;
    else
        at["type"].Fail("unknown parameter type '" + type + "' (float, int, bool or trigger)");
    // The type has to be known by now, as it decides how the default is read and which field
    // receives it: a float fills defaultFloat, an int defaultInt, a bool or trigger defaultBool.
    // Without the key the fields keep their initial values.
    if (at.Has("default")) {
        const JsonAt d = at["default"];
        switch (p.type) {
        case AnimParameterType::Float:
            p.defaultFloat = Finite(d);
            break;
        case AnimParameterType::Int:
            p.defaultInt = int(d.Integer());
            break;
        case AnimParameterType::Bool:
        case AnimParameterType::Trigger:
            p.defaultBool = d.Bool();
            break;
        }
    }
    return p;
}

// Resolves the parameter name to its index in d.parameters, then checks that the mode suits the
// type of that parameter. The parameters must all be in d before this is called.
AnimCondition ReadCondition(const JsonAt& at, const AnimatorControllerData& d) {
    at.ExpectObject();
    AnimCondition c;
    const std::string name = at["parameter"].String();
    c.parameter = d.FindParameter(AnimHash(name));
    // The lookup goes by hash, so the name is compared as well: a different name that happens to
    // share the hash must not be bound to this parameter.
    if (c.parameter < 0 || d.parameters[size_t(c.parameter)].name != name)
        at["parameter"].Fail("no parameter '" + name + "' in the controller");
    const AnimParameterType type = d.parameters[size_t(c.parameter)].type;
    const std::string mode = at["mode"].String();
    // A row ties a mode's JSON name to its enum value and to the parameter types it may test.
    // Triggers have no column of their own and use forBool.
    struct M {
        const char* name;
        ConditionMode mode;
        bool forBool, forFloat, forInt;
    };
    static constexpr M kModes[] = {
        {"if", ConditionMode::If, true, false, false},
        {"ifNot", ConditionMode::IfNot, true, false, false},
        {"greater", ConditionMode::Greater, false, true, true},
        {"less", ConditionMode::Less, false, true, true},
        {"equals", ConditionMode::Equals, false, false, true},
        {"notEqual", ConditionMode::NotEqual, false, false, true},
    };
    const M* found = nullptr;
    for (const M& m : kModes)
        if (mode == m.name) found = &m;
    if (!found) at["mode"].Fail("unknown condition mode '" + mode + "' (if, ifNot, greater, less, equals, notEqual)");
    // For example "equals" is accepted for an int but refused for a float, and "greater" is
    // accepted for both but refused for a bool or a trigger.
    const bool fits = (type == AnimParameterType::Bool || type == AnimParameterType::Trigger) ? found->forBool
                      : type == AnimParameterType::Float                                      ? found->forFloat
                                                                                              : found->forInt;
    if (!fits)
        at["mode"].Fail("mode '" + mode + "' does not apply to the " + std::string(TypeName(type)) + " parameter '" +
                        name + "'");
    c.mode = found->mode;
    // Read for every mode, so a threshold given with "if" or "ifNot" must be finite too; it is 0
    // when left out.
    c.threshold = FiniteOr(at, "threshold", 0);
    return c;
}

// Searches the JSON array instead of the states already built. The result also indexes
// layer.states, because ReadLayer adds exactly one state per array element, in the same order.
int StateIndex(const JsonAt& at, const JsonAt& statesJson) {
    const std::string name = at.String();
    for (size_t i = 0; i < statesJson.Size(); ++i)
        if (statesJson[i]["name"].Value().is_string() && statesJson[i]["name"].String() == name) return int(i);
    at.Fail("no state '" + name + "' in the layer");
}

// Reads one transition for both the state lists and the any-state list; the extra rule for
// any-state transitions is checked by ReadLayer.
AnimTransition ReadTransition(const JsonAt& at, const JsonAt& statesJson, const AnimatorControllerData& d) {
    at.ExpectObject();
    AnimTransition t;
    t.destination = StateIndex(at["to"], statesJson);
    if (at.Has("conditions")) {
        const JsonAt list = at["conditions"];
        list.ExpectArray();
        for (size_t i = 0; i < list.Size(); ++i) t.conditions.push_back(ReadCondition(list[i], d));
    }
    t.hasExitTime = at.BoolOr("hasExitTime", false);
    t.exitTime = FiniteOr(at, "exitTime", 1);
    // The fallback of 1 passes this test, so a failure always concerns an exitTime key that is
    // present. The value is checked even when hasExitTime is false.
    if (t.exitTime < 0) at["exitTime"].Fail("the exit time is 0 or more");
    t.duration = FiniteOr(at, "duration", 0);
    if (t.duration < 0) at["duration"].Fail("the duration is 0 or more");
    t.fixedDuration = at.BoolOr("fixedDuration", false);
    t.offset = FiniteOr(at, "offset", 0);
    const std::string interruption = at.StringOr("interruption", "none");
    if (interruption == "none")
        t.interruption = InterruptionSource::None;
    else if (interruption == "source")
        t.interruption = InterruptionSource::Source;
    else if (interruption == "destination")
        t.interruption = InterruptionSource::Destination;
    else
        at["interruption"].Fail("unknown interruption source '" + interruption + "' (none, source, destination)");
    t.canTransitionToSelf = at.BoolOr("canTransitionToSelf", false);
    // With neither an exit time nor a condition, nothing would say when the transition is to be
    // taken.
    if (!t.hasExitTime && t.conditions.empty())
        at.Fail("a transition without an exit time needs at least one condition");
    return t;
}

// Gives the index of a float parameter, for the speed and cycle offset of a state. As in
// ReadCondition, the name is compared after the hash lookup to rule out a collision.
int FloatParameter(const JsonAt& at, const AnimatorControllerData& d) {
    const std::string name = at.String();
    const int i = d.FindParameter(AnimHash(name));
    if (i < 0 || d.parameters[size_t(i)].name != name) at.Fail("no parameter '" + name + "' in the controller");
    if (d.parameters[size_t(i)].type != AnimParameterType::Float)
        at.Fail("the parameter '" + name + "' is not a float");
    return i;
}

// Builds the layer in two passes over the states array, first the states, then their transitions.
// d needs its parameters filled in, but its layers are not used.
AnimLayerDef ReadLayer(const JsonAt& at, const AnimatorControllerData& d) {
    at.ExpectObject();
    AnimLayerDef layer;
    layer.name = at.StringOr("name", "Base Layer");
    layer.weight = FiniteOr(at, "weight", 1);
    const JsonAt states = at["states"];
    states.ExpectArray();
    if (states.Size() == 0) states.Fail("a layer has at least one state");
    for (size_t i = 0; i < states.Size(); ++i) {
        const JsonAt s = states[i];
        s.ExpectObject();
        AnimStateDef def;
        def.name = s["name"].String();
        if (def.name.empty()) s["name"].Fail("a state has a name");
        for (const AnimStateDef& before : layer.states)
            if (before.name == def.name) s["name"].Fail("a second state '" + def.name + "' in the layer");
        def.shortHash = AnimHash(def.name);
        // The layer name is part of this hash: state "Run" in layer "Base Layer" hashes "Base
        // Layer.Run", while shortHash covers "Run" alone. Equal state names in two layers thus
        // share only the short one.
        def.fullHash = AnimHash(layer.name + "." + def.name);
        // A clip is either a plain string, the asset, or an object with an asset and an optional
        // bundle. Its JSON position is kept in clipWhere. A state without the key has no clip
        // asset set.
        if (s.Has("clip")) {
            const JsonAt c = s["clip"];
            def.clipWhere = c.Where();
            if (c.Value().is_string()) {
                def.clipAsset = c.String();
            } else {
                c.ExpectObject();
                def.clipAsset = c["asset"].String();
                def.clipBundle = c.StringOr("bundle", "");
            }
        }
        def.speed = FiniteOr(s, "speed", 1);
        if (s.Has("speedParameter")) def.speedParameter = FloatParameter(s["speedParameter"], d);
        def.cycleOffset = FiniteOr(s, "cycleOffset", 0);
        if (s.Has("cycleOffsetParameter")) def.cycleOffsetParameter = FloatParameter(s["cycleOffsetParameter"], d);
        layer.states.push_back(std::move(def));
    }
    // By now every state name is known to be non-empty and unique, so a destination matches one
    // state, and a transition may lead to a state further down the array.
    for (size_t i = 0; i < states.Size(); ++i) {
        if (!states[i].Has("transitions")) continue;
        const JsonAt list = states[i]["transitions"];
        list.ExpectArray();
        for (size_t k = 0; k < list.Size(); ++k)
            layer.states[i].transitions.push_back(ReadTransition(list[k], states, d));
    }
    if (at.Has("anyStateTransitions")) {
        const JsonAt list = at["anyStateTransitions"];
        list.ExpectArray();
        for (size_t k = 0; k < list.Size(); ++k) {
            layer.anyStateTransitions.push_back(ReadTransition(list[k], states, d));
            // ReadTransition demands a condition when there is no exit time, so each any-state
            // transition that passes this test has at least one.
            if (layer.anyStateTransitions.back().hasExitTime)
                list[k]["hasExitTime"].Fail("an any-state transition has no exit time (it has no source state)");
        }
    }
    // Index 0 is valid as a fallback because an empty states array was refused above.
    layer.defaultState = at.Has("defaultState") ? StateIndex(at["defaultState"], states) : 0;
    return layer;
}

} // namespace

// Returns the data only when the whole document was read; the first JsonError abandons it and puts
// its message in error. On success error is left untouched, so callers should test the result and
// not the text.
std::optional<AnimatorControllerData> ParseAnimatorControllerJson(std::string_view json, std::string& error) {
    try {
        nlohmann::json doc = ParseJson(json);
        JsonAt root(doc, "");
        root.ExpectObject();
        AnimatorControllerData d;
        if (root.Has("parameters")) {
            const JsonAt list = root["parameters"];
            list.ExpectArray();
            // ReadParameter finishes before push_back changes the vector, so it sees exactly the
            // parameters that come before this one.
            for (size_t i = 0; i < list.Size(); ++i) d.parameters.push_back(ReadParameter(list[i], d.parameters));
        }
        const JsonAt layers = root["layers"];
        layers.ExpectArray();
        if (layers.Size() == 0) layers.Fail("a controller has at least one layer");
        for (size_t i = 0; i < layers.Size(); ++i) d.layers.push_back(ReadLayer(layers[i], d));
        return d;
    } catch (const JsonError& e) {
        error = e.what();
        return std::nullopt;
    }
}

} // namespace lumbera
