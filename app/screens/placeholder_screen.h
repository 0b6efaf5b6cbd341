#pragma once

#include "screens/section_screen.h"

class QLabel;

namespace kassolto {

// Stands in for a section whose screen is not built yet.
class PlaceholderScreen : public SectionScreen {
    Q_OBJECT
  public:
    PlaceholderScreen(const QString& title, SectionArgs args, QWidget* parent = nullptr);

    QString title() const;

  private:
    QLabel* m_title;
};

}  // namespace kassolto
