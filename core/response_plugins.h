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

// Shared by the accumulators: Add and AddBlock both go through the derived class's Take(v), with v the sample
// less the baseline when subtracting; samples that are not finite are skipped.
template <class Derived> class PluginT : public Plugin {
public:
    using Plugin::Plugin;
    void Add(int index, double value, bool subtract) override {
        if (IsFiniteValue(value))
            static_cast<Derived*>(this)->Take(subtract ? value - BaselineAt(index) : value);
    }
    void AddBlock(int firstIndex, const float* values, unsigned n, bool subtract) override {
        auto* self = static_cast<Derived*>(this);
        if (subtract) {
            for (unsigned i = 0; i < n; ++i)
                if (IsFiniteValue(values[i]))
                    self->Take(double(values[i]) - BaselineAt(firstIndex + int(i)));
        } else {
            for (unsigned i = 0; i < n; ++i)
                if (IsFiniteValue(values[i]))
                    self->Take(double(values[i]));
        }
    }
};

class AveragePlugin : public PluginT<AveragePlugin> {
public:
    using PluginT::PluginT;
    void Take(double v) {
        sum += v;
        count += 1.0;
    }
    double Result() const override { return count > 0 ? sum / count : MissingResult(); }
};

class MaxPlugin : public PluginT<MaxPlugin> {
public:
    MaxPlugin(const TableViewElem& cell, ITrazelDocument* document) : PluginT(cell, document) { sum = -double(FLT_MAX); }
    void Take(double v) {
        if (v > sum)
            sum = v;
    }
    double Result() const override { return sum == -double(FLT_MAX) ? MissingResult() : sum; }
};

class MinPlugin : public PluginT<MinPlugin> {
public:
    MinPlugin(const TableViewElem& cell, ITrazelDocument* document) : PluginT(cell, document) { sum = double(FLT_MAX); }
    void Take(double v) {
        if (v < sum)
            sum = v;
    }
    double Result() const override { return sum == double(FLT_MAX) ? MissingResult() : sum; }
};

class IntegralPlugin : public PluginT<IntegralPlugin> {
public:
    using PluginT::PluginT;
    void Take(double v) {
        sum += v;
        count += 1.0;
    }
    double Result() const override { return count > 0 ? sum * dt : MissingResult(); }
};

// Max-Min keeps its extremes in single precision and never subtracts a baseline.
class MaxMinPlugin : public Plugin {
public:
    using Plugin::Plugin;
    void Add(int, double value, bool) override {
        if (IsFiniteValue(value))
            Take(float(value));
    }
    void AddBlock(int, const float* values, unsigned n, bool) override {
        for (unsigned i = 0; i < n; ++i)
            if (IsFiniteValue(values[i]))
                Take(values[i]);
    }
    double Result() const override {
        if (minimum == FLT_MAX || maximum == -FLT_MAX)
            return MissingResult();
        const float range = maximum - minimum;
        return double(range);
    }

private:
    void Take(float v) {
        if (v < minimum)
            minimum = v;
        if (v > maximum)
            maximum = v;
    }
    float minimum = FLT_MAX;
    float maximum = -FLT_MAX;
};

} // namespace Tirova
