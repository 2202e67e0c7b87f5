// A cap on how much of a service answer is taken in, so an oversized or endless answer cannot exhaust memory.
#pragma once

#include <QString>
#include <QtGlobal>

class QNetworkReply;

namespace Net {

// The service's JSON answers are a few hundred kilobytes at most; anything past this is not a real answer.
inline constexpr qint64 maxServiceAnswerBytes = 8 * 1024 * 1024;

// Aborts the reply as soon as it announces or has received more than maxServiceAnswerBytes; the reply then ends
// with QNetworkReply::OperationCanceledError.
void limitReplySize(QNetworkReply *reply);

// Why a finished reply holds no usable answer: its own error text, or "Answer too large" when more arrived at once
// than the cap allows (a fast link can deliver the whole body before any progress is reported). Empty when usable.
QString answerError(const QNetworkReply *reply);

} // namespace Net
