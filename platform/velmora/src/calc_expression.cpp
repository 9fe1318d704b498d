// Parsing and evaluating the calculation service's expressions.
#include "calc_expression.h"

#include <charconv>
#include <string>
#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <limits>

namespace Velmora {
namespace {

const wchar_t* const kFunctions[] = {L"sin", L"cos", L"tan", L"exp", L"log", L"sqrt", L"abs"};

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text)
        c = wchar_t(std::towlower(c));
    return text;
}

// A recursive-descent parser over the lower-cased text; any error makes the whole parse fail.
class Parser {
public:
    explicit Parser(const std::wstring& text) : text_(Lower(text)) {}

    std::unique_ptr<CalcNode> ParseAll(CalcExpression::Kind& kind, std::vector<LONG>& channels) {
        Skip();
        std::unique_ptr<CalcNode> root;
        if (PeekEventFunction()) {
            root = Events();
            kind = CalcExpression::Events;
        } else {
            root = Value();
            kind = CalcExpression::Value;
        }
        Skip();
        if (!root || failed_ || pos_ != text_.size())
            return nullptr;
        channels = channels_;
        return root;
    }

private:
    void Skip() {
        while (pos_ < text_.size() && std::iswspace(text_[pos_]))
            ++pos_;
    }
    bool Take(wchar_t c) {
        Skip();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool Expect(wchar_t c) {
        if (!Take(c))
            failed_ = true;
        return !failed_;
    }
    std::wstring PeekName() const {
        size_t end = pos_;
        while (end < text_.size() && (std::iswalnum(text_[end]) || text_[end] == L'_'))
            ++end;
        return text_.substr(pos_, end - pos_);
    }
    bool PeekEventFunction() {
        Skip();
        std::wstring name = PeekName();
        return name == L"peakcyc" || name == L"eventmax";
    }
    static std::unique_ptr<CalcNode> Node(CalcNode::Kind kind) {
        auto n = std::make_unique<CalcNode>();
        n->kind = kind;
        return n;
    }
    static std::unique_ptr<CalcNode> Binary(CalcNode::Kind kind, std::unique_ptr<CalcNode> a,
                                            std::unique_ptr<CalcNode> b) {
        auto n = Node(kind);
        n->args.push_back(std::move(a));
        n->args.push_back(std::move(b));
        return n;
    }

    std::unique_ptr<CalcNode> Events() {
        Skip();
        std::wstring name = PeekName();
        pos_ += name.size();
        if (!Expect(L'('))
            return nullptr;
        std::unique_ptr<CalcNode> value = Value();
        if (!value || !Expect(L','))
            return nullptr;
        std::unique_ptr<CalcNode> node;
        if (name == L"peakcyc") {
            node = Node(CalcNode::PeakCyc);
            if (!Constant(node->number) || !(node->number >= 0))
                return Fail();
            // The further numbers (a lower and an upper bound of the host's own) are read and not used.
            for (int i = 0; i < 2 && Take(L','); ++i) {
                double unused = 0;
                if (!Constant(unused))
                    return Fail();
            }
            node->args.push_back(std::move(value));
        } else if (name == L"eventmax") {
            if (!PeekEventFunction())
                return Fail();
            std::unique_ptr<CalcNode> events = Events();
            if (!events)
                return nullptr;
            node = Node(CalcNode::EventMax);
            node->args.push_back(std::move(value));
            node->args.push_back(std::move(events));
        } else {
            return Fail();
        }
        if (!Expect(L')'))
            return nullptr;
        return node;
    }

    // A number, possibly negative.
    bool Constant(double& value) {
        Skip();
        bool negative = Take(L'-');
        Skip();
        if (!Number(value))
            return false;
        if (negative)
            value = -value;
        return true;
    }
    bool Number(double& value) {
        if (pos_ >= text_.size() || !(std::iswdigit(text_[pos_]) || text_[pos_] == L'.'))
            return false;
        // The classic notation, whatever the run time's locale: the ASCII run from here, read as far as it is a
        // number.
        std::string narrow;
        for (size_t i = pos_; i < text_.size() && text_[i] < 0x80; ++i)
            narrow.push_back(char(text_[i]));
        const std::from_chars_result read = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
        if (read.ptr == narrow.data() || read.ec != std::errc())
            return false;
        pos_ += size_t(read.ptr - narrow.data());
        return true;
    }

    std::unique_ptr<CalcNode> Value() {
        return LeftAssociative(&Parser::Product, L'+', CalcNode::Add, L'-', CalcNode::Subtract);
    }
    std::unique_ptr<CalcNode> Product() {
        return LeftAssociative(&Parser::Unary, L'*', CalcNode::Multiply, L'/', CalcNode::Divide);
    }
    // operand ((first | second) operand)*, grouped from the left.
    std::unique_ptr<CalcNode> LeftAssociative(std::unique_ptr<CalcNode> (Parser::*operand)(), wchar_t first,
                                              CalcNode::Kind firstKind, wchar_t second, CalcNode::Kind secondKind) {
        std::unique_ptr<CalcNode> left = (this->*operand)();
        while (left && !failed_) {
            CalcNode::Kind kind;
            if (Take(first))
                kind = firstKind;
            else if (Take(second))
                kind = secondKind;
            else
                break;
            left = Binary(kind, std::move(left), (this->*operand)());
            if (!left->args[1])
                return Fail();
        }
        return left;
    }
    std::unique_ptr<CalcNode> Unary() {
        if (Take(L'-')) {
            std::unique_ptr<CalcNode> operand = Unary();
            if (!operand)
                return Fail();
            auto n = Node(CalcNode::Negate);
            n->args.push_back(std::move(operand));
            return n;
        }
        std::unique_ptr<CalcNode> base = Primary();
        if (base && Take(L'^')) {
            std::unique_ptr<CalcNode> exponent = Unary();
            if (!exponent)
                return Fail();
            return Binary(CalcNode::Power, std::move(base), std::move(exponent));
        }
        return base;
    }
    std::unique_ptr<CalcNode> Primary() {
        Skip();
        if (failed_ || pos_ >= text_.size())
            return Fail();
        if (Take(L'(')) {
            std::unique_ptr<CalcNode> inner = Value();
            if (!inner || !Expect(L')'))
                return Fail();
            return inner;
        }
        double number = 0;
        if (Number(number)) {
            auto n = Node(CalcNode::Number);
            n->number = number;
            return n;
        }
        std::wstring name = PeekName();
        if (name.empty())
            return Fail();
        pos_ += name.size();
        if (name == L"t")
            return Node(CalcNode::Time);
        if (name.size() > 2 && name.compare(0, 2, L"ch") == 0 &&
            std::all_of(name.begin() + 2, name.end(), [](wchar_t c) { return std::iswdigit(c) != 0; })) {
            long long number1 = std::wcstoll(name.c_str() + 2, nullptr, 10);
            if (number1 < 1 || number1 > 0x7FFFFFFF)
                return Fail();
            auto n = Node(CalcNode::Channel);
            n->channel = LONG(number1 - 1);
            if (std::find(channels_.begin(), channels_.end(), n->channel) == channels_.end())
                channels_.push_back(n->channel);
            return n;
        }
        for (int f = 0; f < int(std::size(kFunctions)); ++f) {
            if (name != kFunctions[f])
                continue;
            if (!Expect(L'('))
                return nullptr;
            std::unique_ptr<CalcNode> argument = Value();
            if (!argument || !Expect(L')'))
                return Fail();
            auto n = Node(CalcNode::Function);
            n->function = f;
            n->args.push_back(std::move(argument));
            return n;
        }
        return Fail();
    }
    std::unique_ptr<CalcNode> Fail() {
        failed_ = true;
        return nullptr;
    }

    std::wstring text_;
    size_t pos_ = 0;
    bool failed_ = false;
    std::vector<LONG> channels_;
};

} // namespace

CalcExpression ParseCalcExpression(const std::wstring& text) {
    CalcExpression e;
    Parser parser(text);
    CalcExpression::Kind kind = CalcExpression::Unparsed;
    e.root = parser.ParseAll(kind, e.channels);
    if (e.root) {
        e.kind = kind;
        return e;
    }
    e.channels.clear();
    const std::wstring lower = Lower(text);
    e.malformedEvents = lower.find(L"peakcyc") != std::wstring::npos || lower.find(L"eventmax") != std::wstring::npos;
    return e;
}

double EvaluateValue(const CalcNode& node, double t, const std::function<double(LONG)>& channelValue) {
    auto arg = [&](size_t i) { return EvaluateValue(*node.args[i], t, channelValue); };
    switch (node.kind) {
    case CalcNode::Number:
        return node.number;
    case CalcNode::Time:
        return t;
    case CalcNode::Channel:
        return channelValue(node.channel);
    case CalcNode::Negate:
        return -arg(0);
    case CalcNode::Add:
        return arg(0) + arg(1);
    case CalcNode::Subtract:
        return arg(0) - arg(1);
    case CalcNode::Multiply:
        return arg(0) * arg(1);
    case CalcNode::Divide:
        return arg(0) / arg(1);
    case CalcNode::Power:
        return std::pow(arg(0), arg(1));
    case CalcNode::Function: {
        const double x = arg(0);
        switch (node.function) {
        case 0:
            return std::sin(x);
        case 1:
            return std::cos(x);
        case 2:
            return std::tan(x);
        case 3:
            return std::exp(x);
        case 4:
            return std::log(x);
        case 5:
            return std::sqrt(x);
        default:
            return std::fabs(x);
        }
    }
    case CalcNode::PeakCyc:
    case CalcNode::EventMax:
        break;
    }
    return std::numeric_limits<double>::quiet_NaN(); // an event expression has no value at a time
}

} // namespace Velmora
