// The values clients rely on, from a table written by hand
// (published_values.txt; its head gives the form), against what tvrncli shows
// of the real module: unlike a golden file, it is never rewritten from the
// module's own answers.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/Table_Rows.h"
#include "tests/e2e/Module_Session.h"

namespace {

using Properties = std::map<std::string, std::string>;

// Splits at every occurrence of `by`, keeping empty pieces; the text after the last separator is
// always one more piece, so "a\n\nb" gives "a", "", "b" and "" gives one empty piece.
std::vector<std::string> split(const std::string& text, const std::string& by) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(by, from)) != std::string::npos; from = at + by.size())
        out.push_back(text.substr(from, at - from));
    out.push_back(text.substr(from));
    return out;
}

// The instances of an answer ("instance of X { Name = value; ... };"); a
// method's answer, property lines outside any instance, is one more.
std::vector<Properties> parse(const std::string& answer) {
    std::vector<Properties> instances;
    // Property lines go to the instance opened by the latest "instance of " line until "};" closes
    // it; otherwise they go to `loose`.
    Properties loose, *open = nullptr;
    for (const std::string& line : split(answer, "\n")) {
        if (line.rfind("instance of ", 0) == 0) {
            instances.emplace_back();
            open = &instances.back();
        } else if (line == "};") {
            open = nullptr;
        } else {
            const std::size_t eq = line.find(" = ");
            // line.back() is safe because " = " was found. The value drops " = " and the final
            // ';': `  Name = "x";` stores `"x"`, quotes kept, under Name.
            if (eq != std::string::npos && line.back() == ';' && line.rfind("//", 0) != 0) {
                const std::size_t name = line.find_first_not_of(' ');
                (open ? *open : loose)[line.substr(name, eq - name)] =
                    line.substr(eq + 3, line.size() - eq - 4);
            }
        }
    }
    // Method output lines become one last instance, after any real instances.
    if (!loose.empty())
        instances.push_back(loose);
    return instances;
}

std::string replaced(std::string text, const std::string& what, const std::string& by) {
    for (std::size_t at; (at = text.find(what)) != std::string::npos;)
        text.replace(at, what.size(), by);
    return text;
}

TEST(PublishedValues, AsTheTablesGiveThem) {
    tvrne2e::Module_Session& session = tvrne2e::Module_Session::open("default");
    ASSERT_TRUE(session.loaded());
    std::vector<std::string> lines;
    // The loop reads lines[n] beside rows[n], so each table row is paired with its raw text to
    // spot "$ " command lines.
    const auto rows = tvrntest::tableRows(TVRN_TESTS_DIR "/e2e/published_values.txt", &lines);
    std::string command, answer;
    std::vector<std::vector<std::string>> heading;
    std::vector<Properties> instances;
    size_t row = 0;
    int commands = 0;
    // Checks that the previous command's table had exactly one row per parsed instance; a command
    // followed by no rows has no heading and is not checked.
    auto ended = [&] {
        if (!heading.empty()) {
            EXPECT_EQ(row, instances.size()) << command << "\n" << answer;
        }
    };
    for (size_t n = 0; n < rows.size(); n++) {
        const std::string& line = lines[n];
        if (line.rfind("$ ", 0) == 0) {
            ended();
            command = line.substr(2);
            int status = 0;
            answer = session.cli(replaced(command, "<tests>", TVRN_TESTS_DIR), &status);
            EXPECT_EQ(status, 0) << command << "\n" << answer;
            instances = parse(answer);
            heading.clear();
            row = 0;
            commands++;
        } else if (heading.empty()) {
            for (const std::string& cell : rows[n])
                heading.push_back(split(cell, " "));
        } else {
            const std::vector<std::string>& cells = rows[n];
            ASSERT_EQ(cells.size(), heading.size()) << line;
            // Rows beyond the parsed instances are not indexed; ended() reports the count mismatch
            // instead.
            for (size_t c = 0; c < cells.size() && row < instances.size(); c++)
                for (const std::string& property : heading[c])
                    EXPECT_EQ(instances[row][property], cells[c])
                        << command << "\n  instance " << row << ", " << property;
            row++;
        }
    }
    ended();
    // Guards against a table that was read wrongly or left nearly empty.
    EXPECT_GT(commands, 20);
}

}  // namespace
