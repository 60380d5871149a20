// A start from a script: its command line and standard input read, mistakes
// and the usage printed on the console it was started from, the outcome of a
// send printed there, and the exit code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"
#include "messaging/SendOutcome.h"

constexpr int ExitDelivered = 0;      // every computer got the text (also after /?)
constexpr int ExitNotDelivered = 1;   // one did not, or there was none to send to
constexpr int ExitWrongCommand = 2;   // nothing was sent

// The most bytes of standard input read: more than any text of MostTextUnits
// takes in UTF-8 or UTF-16, with a byte-order mark and a line break.
constexpr std::size_t MostInputBytes = 3 * MostTextUnits + 5;

// What this start does, from the command line as the system gives it. The
// window: nothing else is done (no console attached). Otherwise the parent's
// console is attached first; a send without text after its options takes it
// from standard input; the usage is printed (in a box when nothing can be
// printed), and a mistake, followed by UsageHint, on the standard error.
// modulePath: the exe's own path, which the line may start with unquoted.
ScriptCommand ReadScriptCommand(std::u16string_view commandLine,
                                std::u16string_view modulePath = {});

// The exit code of a start that ends without sending: the usage or a mistake.
int ExitCodeWithoutSending(const ScriptCommand& command);

// The exit code of a send: ExitDelivered when it reached every computer it
// went to, and went to at least one.
int DeliveryExitCode(const SendOutcome& outcome);

// Prints DeliveryReport and answers DeliveryExitCode.
int ReportDelivery(const SendOutcome& outcome);
