// The expression language of the calculation service: value formulas of the time t (seconds from the start of
// the record) and of channels ch1, ch2, ..., and the event functions PeakCyc and EventMax.
//   value   := sum;  sum := product (('+'|'-') product)*;  product := unary (('*'|'/') unary)*
//   unary   := '-' unary | power;  power := primary ('^' unary)?
//   primary := number | t | chN | function '(' value ')' | '(' value ')'    functions: sin cos tan exp log sqrt abs
//   events  := PeakCyc '(' value ',' hysteresis [',' number [',' number]] ')' | EventMax '(' value ',' events ')'
// Names are not case-sensitive.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

namespace Velmora {

struct CalcNode {
    enum Kind { Number, Time, Channel, Negate, Add, Subtract, Multiply, Divide, Power, Function, PeakCyc, EventMax };
    Kind kind = Number;
    double number = 0;                           // Number; the hysteresis of PeakCyc
    LONG channel = -1;                           // Channel: 0-based
    int function = 0;                            // Function: which one
    std::vector<std::unique_ptr<CalcNode>> args; // operands; PeakCyc (value), EventMax (value, events)
};

struct CalcExpression {
    enum Kind {
        Unparsed, // not of this language
        Value,    // a value formula
        Events,   // an event expression
    };
    Kind kind = Unparsed;
    bool malformedEvents = false;   // names an event function but is not a valid event expression
    std::unique_ptr<CalcNode> root; // Value and Events
    std::vector<LONG> channels;     // the channels named, in order of first appearance
};

CalcExpression ParseCalcExpression(const std::wstring& text);

// The value of a value node at time t, each channel's value at that time given by channelValue.
double EvaluateValue(const CalcNode& node, double t, const std::function<double(LONG)>& channelValue);

} // namespace Velmora
