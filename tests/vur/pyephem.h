#pragma once
// Runs a Python script with PyEphem (python3-ephem) at test time: the independent
// library the computation library is checked against.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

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

} // namespace qor::test
