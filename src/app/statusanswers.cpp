#include "app/statusanswers.h"

#include <utility>

namespace vidarc {

bool CStatusAnswers::Add(StatusAnswer key, Answer answer) {
  if (!answer) return Counted(false);
  return Counted(m_answers.emplace(key, std::move(answer)).second);
}

bool CStatusAnswers::Add(StatusQuestion key, Question question) {
  if (!question) return Counted(false);
  return Counted(m_questions.emplace(key, std::move(question)).second);
}

bool CStatusAnswers::Run(StatusAnswer key) const {
  auto it = m_answers.find(key);
  if (it == m_answers.end()) return false;
  // A copy runs, so that an answer may add rows while it runs.
  const Answer run = it->second;
  run();
  return true;
}

bool CStatusAnswers::Ask(StatusQuestion key) const {
  auto it = m_questions.find(key);
  return it != m_questions.end() && it->second();
}

}  // namespace vidarc
