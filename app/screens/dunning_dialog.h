#pragma once

#include <functional>

#include "screens/invoice_letter_context.h"

namespace kassolto {

// Reminder or dunning letter for one overdue invoice: saves it as a PDF, or opens it for
// printing and then books the fee once per dialog. Failures show in the red bar.
void openDunningDialog(QWidget* parent, const InvoiceLetterContext& context,
                       const InvoiceRecord& invoice, const std::function<void()>& onFeeBooked);

}  // namespace kassolto
