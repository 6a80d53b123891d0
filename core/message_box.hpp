#pragma once

namespace tovra {

// The three kinds of message box the programs show; the Windows layer picks buttons and icon.
enum class BoxKind {
  question,     // Yes and No buttons, Yes the default, question-mark icon
  error,        // OK button, error icon
  information,  // OK button, information icon
};

// How a box was closed: Yes, or anything else (No, closed, or the box could not be shown).
enum class Answer { yes, other };

}  // namespace tovra
