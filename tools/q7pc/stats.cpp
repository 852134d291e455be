// --stats FILE (see stats.h).
#include "tools/q7pc/stats.h"

#include <cstdio>
#include <vector>

#include "sim/machine.h"

namespace q7pc {

// Turns the machine's record of program runs into text, one line a run, and puts that text in a
// file. The records are a flat list in starting order in which depth alone tells who started whom,
// so a run's own counts are found by taking its direct children's totals away from its total.
std::string stats_lines(const sim::Machine& machine) {
    const std::vector<sim::ExecRecord>& runs = machine.execs();
    std::string out;
    for (size_t i = 0; i < runs.size(); ++i) {
        const sim::ExecRecord& r = runs[i];
        uint64_t instructions = r.instructions, ports = r.port_accesses;
        std::array<uint64_t, 256> ints = r.interrupts;
        // The children: the runs after this one one level deeper, up to the
        // next run at this level or above.
        for (size_t j = i + 1; j < runs.size() && runs[j].depth > r.depth; ++j) {
            // Deeper runs are skipped because their parent's total already holds them. Totals of
            // 100, 30 and 10 at depths 0, 1 and 2 come out as 70, 20 and 10.
            if (runs[j].depth != r.depth + 1) continue;
            instructions -= runs[j].instructions;
            ports -= runs[j].port_accesses;
            for (int v = 0; v < 256; ++v) ints[v] -= runs[j].interrupts[v];
        }
        char buf[160];
        std::snprintf(buf, sizeof buf, "%s exit=%d code=%s instructions=%llu ports=%llu ints=", r.program.c_str(),
                      r.exit_code, r.x86 ? "x86" : "host", static_cast<unsigned long long>(instructions),
                      static_cast<unsigned long long>(ports));
        out += buf;
        bool first = true;
        for (int v = 0; v < 256; ++v) {
            if (!ints[v]) continue;
            std::snprintf(buf, sizeof buf, "%s%02Xh:%llu", first ? "" : ",", v, static_cast<unsigned long long>(ints[v]));
            out += buf;
            first = false;
        }
        if (first) out += "-";
        out += "\n";
    }
    return out;
}

bool write_stats(const sim::Machine& machine, const std::string& path, std::string& error) {
    std::string text = stats_lines(machine);
    std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Buffered data may reach the disk only at the close, so a failing close counts as a failed
    // write.
    if (f && std::fclose(f) != 0) ok = false;
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        std::remove(tmp.c_str());
        error = "cannot write " + path;
    }
    return ok;
}

}  // namespace q7pc
