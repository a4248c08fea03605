#include "PaneFixture.h"

#include "ui/panes/BreaksPane.h"
#include "ui/panes/PaneKit.h"

#include <QAccessible>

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
    EXPECT_EQ(list->role(), QAccessible::List);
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
    // A number that is no choice changes nothing.
    workBox()->valueInterface()->setCurrentValue(7);
    EXPECT_EQ(settings().breaksWorkIntervalMinutes(), 5);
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
