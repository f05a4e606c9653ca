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
        for (const Run& r : runs) {
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
                tempi.insert(QByteArray::fromStdString(r.benchmark_name()), r.GetAdjustedRealTime());
        }
    }
    QMap<QByteArray, double> tempi;
};

}  // namespace cellarix::bench
