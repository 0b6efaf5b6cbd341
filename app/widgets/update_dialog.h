#pragma once

#include "services/update_checker.h"

class QDialog;
class QWidget;

namespace kassolto {

// Modal dialog over parent offering the download; returns when it is closed.
void showUpdateDialog(QWidget* parent, const UpdateInfo& info);
// The dialog showUpdateDialog runs, not yet shown; the caller owns it.
QDialog* createUpdateDialog(QWidget* parent, const UpdateInfo& info);

}  // namespace kassolto
