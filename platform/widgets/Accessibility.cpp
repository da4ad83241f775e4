// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "Image.h"
#include "Label.h"
#include "Panel.h"

namespace {

class LabelInterface : public QAccessibleWidget {
public:
    explicit LabelInterface(TLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        // A label says what it shows; a name set by the form description wins, as for Qt's own.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return static_cast<const TLabel*>(widget())->Caption();
        }
        return QAccessibleWidget::text(t);
    }
};

// Qt asks once per class of the object's class chain, most derived first.
QAccessibleInterface* ControlInterface(const QString& className, QObject* object) {
    if (className == QLatin1String("TLabel")) {
        return new LabelInterface(static_cast<TLabel*>(object));
    }
    if (className == QLatin1String("TImage")) {
        return new QAccessibleWidget(static_cast<TImage*>(object), QAccessible::Graphic);
    }
    if (className == QLatin1String("TPanel")) {
        return new QAccessibleWidget(static_cast<TPanel*>(object), QAccessible::Grouping);
    }
    return nullptr;
}

} // namespace

void InstallAccessibleControls() {
    static const bool installed = [] {
        QAccessible::installFactory(ControlInterface);
        return true;
    }();
    (void)installed;
}
