#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace kassolto {

// The program's symbols, drawn with QPainter so they look the same on every platform and need
// no icon font. Outlined is the default form; filled is the form of a selected item.
enum class Symbol {
    Dashboard,
    LongReceipt,
    InventoryBox,
    RequestQuote,
    People,
    ImportExport,
    BarChart,
    CloudDone,
    Gear,
    Refresh,
    Shield,
    ChevronRight,
    Calculator,
    Clock,
    CheckCircle,
    Warning,
    Lock,
    LabelOutline,
    Calendar,
    Clear,
    AspectRatio,
    Close,
    DragCorner,
    // Journal entry form and key figures.
    Till,
    BankBuilding,
    Percent,
    MinusCircle,
    PlusCircle,
    SwapArrows,
    PaperClip,
    Check,
    Sparkle,
    LightBulb,
    Search,
    AccountTree,
    // journal table
    Upload,
    Undo,
    LockOpen,
    Edit,
    Delete,
    LockClock,
    TrendingDown,
    Autorenew,
    PlayArrow,
    Save,
    // letters and e-invoices
    PdfFile,
    Palette,
    Print,
    Copy,
    Eye,
    Image,
    Add,
    ShieldOff,
    // reports and overview
    TrendingUp,
    Wallet,
    Receipt,
    Flask,
    Sweep,
    CodeBrackets,
    SummarySheet,
    // journal table
    Attachment,
    AccountBalance,
};

QPixmap symbolPixmap(Symbol symbol, const QColor& color, int size, bool filled = false,
                     qreal devicePixelRatio = 1.0);
QIcon symbolIcon(Symbol symbol, const QColor& color, int size, bool filled = false);

}  // namespace kassolto
