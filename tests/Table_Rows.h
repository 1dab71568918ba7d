// The tables the tests read from text files: one row a line, cells separated
// by " | " (a line ending in " |" has an empty last cell); blank lines and
// lines starting with '#' are comments.
#ifndef TVRN_TESTS_TABLE_ROWS_H
#define TVRN_TESTS_TABLE_ROWS_H

#include <fstream>
#include <string>
#include <vector>

namespace tvrntest {

inline std::vector<std::string> tableCells(std::string line) {
    if (!line.empty() && line.back() == '|')
        line += ' ';
    std::vector<std::string> cells;
    size_t from = 0;
    for (size_t at; (at = line.find(" | ", from)) != std::string::npos; from = at + 3)
        cells.push_back(line.substr(from, at - from));
    cells.push_back(line.substr(from));
    return cells;
}

// Each row of the table in `path` as its cells; `lines`, when given, gets the
// row's line as written.
inline std::vector<std::vector<std::string>> tableRows(const std::string& path,
                                                       std::vector<std::string>* lines = nullptr) {
    std::ifstream table(path);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        rows.push_back(tableCells(line));
        if (lines != nullptr)
            lines->push_back(line);
    }
    return rows;
}

}  // namespace tvrntest

#endif
