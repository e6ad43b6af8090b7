#pragma once
// Runs a Python script with PyEphem (python3-ephem) at test time: the independent
// library the computation library is checked against.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QTemporaryDir>

namespace qor::test {

inline const char *pythonWithEphem()
{
    static const std::string python = std::ifstream("/usr/bin/python3").good() ? "/usr/bin/python3" : "python3";
    static const bool available = std::system((python + " -c 'import ephem' >/dev/null 2>&1").c_str()) == 0;
    return available ? python.c_str() : nullptr;
}

// Runs `script` with `input` on its standard input; the standard output, or an empty
// text with `ok` false when Python failed.
inline std::string runPyEphem(const std::string &script, const std::string &input, bool &ok)
{
    ok = false;
    const char *python = pythonWithEphem();
    QTemporaryDir dir;
    if (python == nullptr || !dir.isValid())
        return {};
    const std::string scriptPath = dir.filePath("script.py").toStdString();
    const std::string inputPath = dir.filePath("input.txt").toStdString();
    std::ofstream(scriptPath) << script;
    std::ofstream(inputPath) << input;
    FILE *pipe = popen((std::string(python) + " " + scriptPath + " < " + inputPath).c_str(), "r");
    if (pipe == nullptr)
        return {};
    std::string output;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    ok = pclose(pipe) == 0;
    return output;
}

// Runs `script` with one Julian day a line on its standard input (every `step` days
// from `first` up to `last`, which are returned in `dates`); the standard output as a
// stream of numbers, `ok` false when Python failed.
inline std::istringstream runPyEphemOverDates(const std::string &script, double first, double last, double step,
                                              std::vector<double> &dates, bool &ok)
{
    dates.clear();
    std::ostringstream input;
    input.precision(12);
    for (double jd = first; jd < last; jd += step) {
        dates.push_back(jd);
        input << jd << '\n';
    }
    return std::istringstream(runPyEphem(script, input.str(), ok));
}

} // namespace qor::test
