#include "PaneFixture.h"

#include "ui/panes/BreaksPane.h"
#include "ui/panes/PaneKit.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QKeyEvent>

#include <vector>

namespace quillon {
namespace {

struct ChoiceAccessibleTest : testing::PaneFixture<BreaksPane> {
    QAccessibleInterface* workBox()
    {
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(pane().workIntervalBox());
        EXPECT_NE(box, nullptr);
        return box;
    }
    static QString textOf(QAccessibleInterface* box)
    {
        QAccessibleTextInterface* text = box->textInterface();
        return text ? text->text(0, text->characterCount()) : QStringLiteral("<no text>");
    }
    static QStringList selectedItems(QAccessibleInterface* list)
    {
        QStringList names;
        for (int i = 0; i < list->childCount(); ++i) {
            if (list->child(i)->state().selected)
                names << list->child(i)->text(QAccessible::Name);
        }
        return names;
    }
};

TEST_F(ChoiceAccessibleTest, ABoxIsNamedByItsLabelAndValuedByItsChoice)
{
    settings().setBreaksWorkIntervalMinutes(20);
    model->refresh();
    settle();
    QAccessibleInterface* box = workBox();
    EXPECT_EQ(box->role(), QAccessible::ComboBox);
    EXPECT_EQ(box->text(QAccessible::Name), "Work interval");
    EXPECT_EQ(box->text(QAccessible::Value), "20 minutes");
    EXPECT_EQ(textOf(box), "20 minutes");
    ASSERT_NE(box->valueInterface(), nullptr);
    EXPECT_EQ(box->valueInterface()->currentValue().toInt(), 20);
    EXPECT_EQ(box->valueInterface()->minimumValue().toInt(), 5);
    EXPECT_EQ(box->valueInterface()->maximumValue().toInt(), 60);

    ASSERT_EQ(box->childCount(), 1);
    QAccessibleInterface* list = box->child(0);
    EXPECT_EQ(list->role(), QAccessible::Grouping);
    EXPECT_EQ(list->parent(), box);
    EXPECT_EQ(box->indexOfChild(list), 0);
    QStringList names;
    for (int i = 0; i < list->childCount(); ++i) {
        EXPECT_EQ(list->child(i)->role(), QAccessible::ListItem);
        EXPECT_EQ(list->child(i)->parent(), list);
        EXPECT_EQ(list->indexOfChild(list->child(i)), i);
        names << list->child(i)->text(QAccessible::Name);
    }
    EXPECT_EQ(names, pane().workIntervalBox()->titles());
    EXPECT_EQ(selectedItems(list), QStringList{"20 minutes"});

    // A stored change outside the pane reads back in every form.
    settings().setBreaksWorkIntervalMinutes(45);
    model->refresh();
    settle();
    EXPECT_EQ(textOf(box), "45 minutes");
    EXPECT_EQ(box->valueInterface()->currentValue().toInt(), 45);
    EXPECT_EQ(selectedItems(list), QStringList{"45 minutes"});
}

TEST_F(ChoiceAccessibleTest, AnItemsActionAndTheValueBothStoreTheChoice)
{
    settings().setBreaksWorkIntervalMinutes(20);
    model->refresh();
    settle();
    QAccessibleInterface* list = workBox()->child(0);
    QAccessibleInterface* item = list->child(4);
    ASSERT_EQ(item->text(QAccessible::Name), "45 minutes");
    ASSERT_NE(item->actionInterface(), nullptr);
    EXPECT_EQ(item->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(settings().breaksWorkIntervalMinutes(), 45);
    EXPECT_EQ(textOf(workBox()), "45 minutes");

    workBox()->valueInterface()->setCurrentValue(5);
    EXPECT_EQ(settings().breaksWorkIntervalMinutes(), 5);
}

TEST_F(ChoiceAccessibleTest, IncreaseAndDecreaseStepToTheNextChoice)
{
    // The choices are 5, 15, 20, 30, 45, 60: no even step. A client that
    // steps the value by any amount moves one choice that way, no further
    // than the value it asked for; Increase and Decrease move one choice.
    struct Case {
        int from;
        QVariant set;  // a value asked for; none for an action
        int direction; // the action's: +1 Increase, -1 Decrease
        int expected;
    };
    const Case cases[] = {
        {20, 21, 0, 30}, {20, 19, 0, 15},  {20, 20.5, 0, 30}, {20, 50, 0, 45},
        {20, 60, 0, 60}, {5, 0, 0, 5},     {60, 61, 0, 60},   {20, 30, 0, 30},
        {20, {}, 1, 30}, {20, {}, -1, 15}, {60, {}, 1, 60},   {5, {}, -1, 5},
    };
    const QString increase = QAccessibleActionInterface::increaseAction();
    const QString decrease = QAccessibleActionInterface::decreaseAction();
    ASSERT_TRUE(workBox()->actionInterface()->actionNames().contains(increase));
    ASSERT_TRUE(workBox()->actionInterface()->actionNames().contains(decrease));
    for (const Case& c : cases) {
        settings().setBreaksWorkIntervalMinutes(c.from);
        model->refresh();
        settle();
        if (c.direction == 0)
            workBox()->valueInterface()->setCurrentValue(c.set);
        else
            workBox()->actionInterface()->doAction(c.direction > 0 ? increase : decrease);
        EXPECT_EQ(settings().breaksWorkIntervalMinutes(), c.expected)
            << "from " << c.from << " set " << c.set.toString().toStdString() << " action " << c.direction;
        EXPECT_EQ(workBox()->valueInterface()->currentValue().toInt(), c.expected);
    }
}

TEST_F(ChoiceAccessibleTest, ArrowKeysOnAClosedBoxNeverChooseAnEntryThatAsks)
{
    // A box whose last entry asks ("Custom…"): Down on the last preset stays,
    // and nothing is reported chosen; Up and Down between presets choose;
    // Home and Page Up reach the first preset, End and Page Down the last.
    ChoiceBox box(QStringLiteral("Length"));
    box.setNumeric(true);
    box.setChoices({{QStringLiteral("1 hour"), 60},
                    {QStringLiteral("2 hours"), 120},
                    {QStringLiteral("5 hours"), 300},
                    {QStringLiteral("Custom…"), -1}});
    // A standard vector: Qt 6.4 compares two empty lists through memcmp of null.
    std::vector<int> chosen;
    QObject::connect(&box, &QComboBox::activated, [&](int index) { chosen.push_back(box.tagAt(index)); });
    box.show();
    box.setFocus();
    box.select(300);
    struct Case {
        Qt::Key key;
        int expectedTag;
        std::vector<int> expectedChosen;
    };
    const Case cases[] = {
        {Qt::Key_Down, 300, {}},    {Qt::Key_End, 300, {}},         {Qt::Key_PageDown, 300, {}},
        {Qt::Key_Up, 120, {120}},   {Qt::Key_Home, 60, {60}},       {Qt::Key_Up, 60, {}},
        {Qt::Key_PageUp, 60, {}},   {Qt::Key_PageDown, 300, {300}}, {Qt::Key_PageUp, 60, {60}},
        {Qt::Key_Down, 120, {120}}, {Qt::Key_End, 300, {300}},      {Qt::Key_Down, 300, {}},
    };
    for (const Case& c : cases) {
        chosen.clear();
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QCoreApplication::sendEvent(&box, &press);
        EXPECT_EQ(box.selectedTag(), c.expectedTag) << "key " << c.key;
        EXPECT_EQ(chosen, c.expectedChosen) << "key " << c.key;
        EXPECT_FALSE(box.view()->isVisible());
    }
    // The open list still chooses "Custom…" as a click or Return does.
    QAccessibleInterface* custom = QAccessible::queryAccessibleInterface(&box)->child(0)->child(3);
    chosen.clear();
    custom->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(chosen, std::vector<int>{-1});
}

TEST_F(ChoiceAccessibleTest, TheOpenListIsNamedAfterItsBox)
{
    ChoiceBox* box = pane().workIntervalBox();
    pane().resize(600, 800);
    pane().show();
    QAccessibleInterface* closedEntry = workBox()->child(0)->child(box->currentIndex());
    ASSERT_NE(closedEntry, nullptr);
    box->showPopup();
    ASSERT_TRUE(box->view()->isVisible());
    QAccessibleInterface* open = QAccessible::queryAccessibleInterface(box->view());
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->role(), QAccessible::List);
    EXPECT_EQ(open->text(QAccessible::Name), box->accessibleName());
    // Open, the box's child is the list that shows, and the list knows its place.
    EXPECT_EQ(workBox()->child(0), open);
    EXPECT_EQ(open->parent(), workBox());
    EXPECT_EQ(workBox()->indexOfChild(open), 0);
    // The open list's entry is another object than the closed box's entry
    // of the same name, and stands elsewhere: a screen reader left on the
    // closed entry by an arrow reads the opened list anew.
    const QModelIndex current = box->view()->model()->index(box->currentIndex(), box->modelColumn());
    const QRect drawn = box->view()->visualRect(current);
    const QRect openPlace(box->view()->viewport()->mapToGlobal(drawn.topLeft()), drawn.size());
    EXPECT_EQ(closedEntry->text(QAccessible::Name), box->currentText());
    EXPECT_NE(closedEntry->rect(), openPlace);
    EXPECT_EQ(closedEntry->rect(), QRect(box->mapToGlobal(QPoint(0, 0)), box->size()));
    box->hidePopup();
    EXPECT_EQ(workBox()->child(0)->role(), QAccessible::Grouping) << "closed, the entries again";
}

TEST_F(ChoiceAccessibleTest, AnEntrysPartsGoWithTheBox)
{
    auto* box = new ChoiceBox(QStringLiteral("Hold delay"));
    box->setChoices({{QStringLiteral("0.2 s"), 200}, {QStringLiteral("0.4 s"), 400}});
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(box)->child(0);
    const QAccessible::Id listId = QAccessible::uniqueId(list);
    const QAccessible::Id itemId = QAccessible::uniqueId(list->child(1));
    ASSERT_NE(QAccessible::accessibleInterface(itemId), nullptr);
    // Not numeric: milliseconds behind titles in seconds are no value to read out.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(box)->valueInterface(), nullptr);
    delete box;
    EXPECT_EQ(QAccessible::accessibleInterface(listId), nullptr);
    EXPECT_EQ(QAccessible::accessibleInterface(itemId), nullptr);
}

} // namespace
} // namespace quillon
