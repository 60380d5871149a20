// Delivery of one message to one computer: through the messenger service, and
// where the computer has none, to its active terminal-services sessions.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The most UTF-16 units the terminal services take in a title or a text.
constexpr std::size_t SessionTextUnits = 512;

// Whether the computer named to received text from the sender named from.
bool DeliverMessage(const std::u16string& to, const std::u16string& from,
                    const std::u16string& text);

// The terminal-services route alone: whether at least one active session of
// the computer received the whole text.
bool SendToSessions(const std::u16string& to, const std::u16string& from,
                    const std::u16string& text);

// The text in consecutive parts of at most SessionTextUnits, cut after a line
// break or a space near the end of a part where there is one, never inside a
// surrogate pair or between CR and LF. Joined, the parts are the text.
std::vector<std::u16string> SplitForSessions(const std::u16string& text);
