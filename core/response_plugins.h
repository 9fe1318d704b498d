// The accumulators of the response calculations: each collects the finite samples of a cell's window (less the
// cell's baseline when asked) and gives the method's result.
#pragma once

#include <cfloat>

#include "core/missing_result.h"
#include "core/table_view_elem.h"

namespace Tirova {

// The response calculation methods as the settings record stores them.
enum ECalcType : int {
    CalcAverage = 0,
    CalcMaximum = 1,
    CalcMinimum = 2,
    CalcMaxMin = 3,
    CalcIntegral = 4,
};

class Plugin {
public:
    Plugin(const TableViewElem& cell, ITrazelDocument* document);
    virtual ~Plugin() = default;

    // The cell's effective baseline at a sample index counted from the dose mark.
    double BaselineAt(int index) const {
        const BaselineLine& line = cell.explicitBaseline.set ? cell.explicitBaseline : cell.doseBaseline;
        return line.level + index * (dt * line.slope);
    }
    // Seconds per sample of the record that holds the window start; 1.0 without a host data object.
    double SampleInterval() const;

    virtual void Add(int index, double value, bool subtract) = 0;
    virtual double Result() const = 0;
    // A block of samples whose first has the given index: the same as Add for each, without a call per sample.
    virtual void AddBlock(int firstIndex, const float* values, unsigned count, bool subtract) = 0;

    const TableViewElem& cell;
    ITrazelDocument* document;
    double dt = 1.0;
    LONG start = 0;
    LONG end = 0;
    double sum = 0.0;
    double count = 0.0;
};

// Shared by the accumulators: Add and AddBlock both go through the derived class's Take(sum, v), with v the sample
// less the baseline when subtracting, and count the samples taken when the method counts them; samples that are
// not finite are skipped. A block keeps the running value in a local while it runs and counts the samples it skips
// in an integer (the count stays exact for whole numbers below 2^53), so that the arithmetic is that of one Add per
// sample without a memory round trip per sample.
template <class Derived> class PluginT : public Plugin {
public:
    using Plugin::Plugin;
    void Add(int index, double value, bool subtract) override {
        if (!IsFiniteValue(value))
            return;
        Derived::Take(sum, subtract ? value - BaselineAt(index) : value);
        if (Derived::kCounts)
            count += 1.0;
    }
    void AddBlock(int firstIndex, const float* values, unsigned n, bool subtract) override {
        double s = sum;
        unsigned skipped = 0;
        if (subtract) {
            const BaselineLine& line = cell.explicitBaseline.set ? cell.explicitBaseline : cell.doseBaseline;
            const double level = line.level, step = dt * line.slope;
            for (unsigned i = 0; i < n; ++i)
                if (IsFiniteValue(values[i]))
                    Derived::Take(s, double(values[i]) - (level + (firstIndex + int(i)) * step));
                else
                    ++skipped;
        } else {
            for (unsigned i = 0; i < n; ++i)
                if (IsFiniteValue(values[i]))
                    Derived::Take(s, double(values[i]));
                else
                    ++skipped;
        }
        sum = s;
        if (Derived::kCounts)
            count += double(n - skipped);
    }
};

class AveragePlugin : public PluginT<AveragePlugin> {
public:
    static constexpr bool kCounts = true;
    using PluginT::PluginT;
    static void Take(double& sum, double v) { sum += v; }
    double Result() const override { return count > 0 ? sum / count : MissingResult(); }
};

class MaxPlugin : public PluginT<MaxPlugin> {
public:
    static constexpr bool kCounts = false;
    MaxPlugin(const TableViewElem& cell, ITrazelDocument* document) : PluginT(cell, document) {
        sum = -double(FLT_MAX);
    }
    static void Take(double& sum, double v) {
        if (v > sum)
            sum = v;
    }
    double Result() const override { return sum == -double(FLT_MAX) ? MissingResult() : sum; }
};

class MinPlugin : public PluginT<MinPlugin> {
public:
    static constexpr bool kCounts = false;
    MinPlugin(const TableViewElem& cell, ITrazelDocument* document) : PluginT(cell, document) { sum = double(FLT_MAX); }
    static void Take(double& sum, double v) {
        if (v < sum)
            sum = v;
    }
    double Result() const override { return sum == double(FLT_MAX) ? MissingResult() : sum; }
};

class IntegralPlugin : public PluginT<IntegralPlugin> {
public:
    static constexpr bool kCounts = true;
    using PluginT::PluginT;
    static void Take(double& sum, double v) { sum += v; }
    double Result() const override { return count > 0 ? sum * dt : MissingResult(); }
};

// Max-Min keeps its extremes in single precision and never subtracts a baseline.
class MaxMinPlugin : public Plugin {
public:
    using Plugin::Plugin;
    void Add(int, double value, bool) override {
        if (IsFiniteValue(value))
            Take(minimum, maximum, float(value));
    }
    void AddBlock(int, const float* values, unsigned n, bool) override {
        float low = minimum, high = maximum;
        for (unsigned i = 0; i < n; ++i)
            if (IsFiniteValue(values[i]))
                Take(low, high, values[i]);
        minimum = low;
        maximum = high;
    }
    double Result() const override {
        if (minimum == FLT_MAX || maximum == -FLT_MAX)
            return MissingResult();
        const float range = maximum - minimum;
        return double(range);
    }

private:
    static void Take(float& low, float& high, float v) {
        if (v < low)
            low = v;
        if (v > high)
            high = v;
    }
    float minimum = FLT_MAX;
    float maximum = -FLT_MAX;
};

} // namespace Tirova
