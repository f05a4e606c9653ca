#pragma once
// A console reporter that also keeps each benchmark's time per iteration, for the ratios the
// benchmarks print at the end.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QMap>

#include <vector>

namespace cellarix::bench {

class Raccolta : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the median stands for the benchmark: it comes after the single runs. A
        // benchmark is known by its function's name, whatever its options add to the name.
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median")
                tempi.insert(QByteArray::fromStdString(r.run_name.function_name), r.GetAdjustedRealTime());
        }
    }
    QMap<QByteArray, double> tempi;
};

}  // namespace cellarix::bench
