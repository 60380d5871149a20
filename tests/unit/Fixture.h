// A started main window against the doubles.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Doubles.h"
#include "app/Form1.h"

class FormTest : public ::testing::Test {
protected:
    FormTest() { doubles::Reset(); }

    // Creates the window and runs its Load event.
    Form1& Start() {
        form = std::make_unique<Form1>();
        form->window.Run();
        return *form;
    }

    // The journal from here on.
    void ForgetJournal() { doubles::Journal().clear(); }

    ui::Window::Impl& Window() { return form->window.impl(); }
    bool Label3Shown() { return form->Label3.impl().visible; }

    std::unique_ptr<Form1> form;
};

// Whether wanted occurs in the journal in this order, other entries between.
inline ::testing::AssertionResult InOrder(const std::vector<std::string>& wanted) {
    const auto& journal = doubles::Journal();
    auto at = journal.begin();
    for (const std::string& entry : wanted) {
        at = std::find(at, journal.end(), entry);
        if (at == journal.end()) {
            std::string all;
            for (const std::string& e : journal) all += "\n  " + e;
            return ::testing::AssertionFailure() << "missing or out of order: " << entry
                                                 << "\njournal:" << all;
        }
        ++at;
    }
    return ::testing::AssertionSuccess();
}

// Names a parameterised case after its name field.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

inline int Count(const std::string& entry) {
    const auto& journal = doubles::Journal();
    return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
}
