// View > "Layers": the dock lists the layers that hold faces; unchecking one hides its faces
// from the next frame on, and from Fit and the export, without reading the file again.
#include "viewer_fixture.h"

#include "app/layers_dock.h"
#include "viewer/view_keys.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <fstream>
#include <iterator>

namespace pv::test {
namespace {

/// A square of DxfFace on `layer`, with colour index `colour` (none: BYLAYER).
std::string OnLayer(std::string face, const std::string& layer, int colour = 0) {
    const std::string zero = "8\r\n0\r\n";
    std::string own = "8\r\n" + layer + "\r\n";
    if (colour != 0) own += "62\r\n" + std::to_string(colour) + "\r\n";
    return face.replace(face.find(zero), zero.size(), own);
}

/// Three squares in a row at distance 10 from the eye: Left (red by its own colour, not in
/// the LAYER table) at x = -2, Off (a layer the drawing switches off, blue) at x = 0 and
/// Right (green by its layer) at x = 2; each 1 unit across.
std::string ThreeLayersDxf() {
    const std::string tables =
        "0\r\nSECTION\r\n2\r\nTABLES\r\n0\r\nTABLE\r\n2\r\nLAYER\r\n70\r\n2\r\n"
        "0\r\nLAYER\r\n2\r\nRight\r\n70\r\n0\r\n62\r\n3\r\n"
        "0\r\nLAYER\r\n2\r\nOff\r\n70\r\n0\r\n62\r\n-5\r\n"
        "0\r\nENDTAB\r\n0\r\nENDSEC\r\n";
    return tables + DxfFile(OnLayer(DxfFace(-2, 0, 1), "Left", 1) +
                            OnLayer(DxfFace(0, 0, 1), "Off") + OnLayer(DxfFace(2, 0, 1), "Right"));
}

class LayersTest : public ViewerFixture {
protected:
    void OpenThree() {
        Start({files.Write("three.dxf", ThreeLayersDxf())});
        ASSERT_NE(Form->Model().Entity, nullptr);
        ShowAndSettle();
    }

    TLayersDock& Dock() const { return Form->Layers(); }
    QAction* Item() const { return Find<QAction>("actionLayers"); }

    /// The names in the dock, top down, with their check marks.
    std::vector<std::pair<std::string, bool>> Listed() const {
        std::vector<std::pair<std::string, bool>> listed;
        const QTreeWidget& list = Dock().List();
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            listed.emplace_back(list.topLevelItem(i)->text(0).toStdString(),
                                list.topLevelItem(i)->checkState(0) == Qt::Checked);
        return listed;
    }

    void Check(const char* name, bool checked) {
        QTreeWidgetItem* item = Dock().Item(QString::fromLatin1(name));
        ASSERT_NE(item, nullptr) << name;
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
        Settle();
    }

    /// Whether the square centred at x (drawing units, -2, 0 or 2) covers its centre pixel.
    bool Drawn(double x) const {
        const QImage view = GrabView();
        const double perUnit = view.height() / 2.0 / (10 * std::tan(15 * 3.14159265358979 / 180));
        const QRgb pixel =
            view.pixel(static_cast<int>(view.width() / 2.0 + x * perUnit), view.height() / 2);
        return !Near(pixel, 51, 153, 204, 2);
    }

    TempFolder files;
};

TEST_F(LayersTest, TheDockListsTheLayersThatHoldFacesTableFirst) {
    OpenThree();
    EXPECT_FALSE(Dock().isVisible());
    Item()->trigger();
    EXPECT_EQ(Item()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dock().isVisible(); }, kPatience));
    // The table's layers in its order, then the others by name; every one checked while
    // the drawing's colours are off, as the picture is then that of a drawing without layers.
    EXPECT_EQ(Listed(), (std::vector<std::pair<std::string, bool>>{
                            {"Right", true}, {"Off", true}, {"Left", true}}));
    EXPECT_EQ(Dock().Item("Left")->text(1), "2");
    for (const double x : {-2.0, 0.0, 2.0})
        EXPECT_TRUE(Drawn(x)) << x;
    // The view keeps its width: the window grows by the dock.
    EXPECT_GE(Form->View().width(), 639);
}

// A window near the screen's right edge that grows for the dock moves left to stay on it.
TEST_F(LayersTest, TheWindowGrownForTheDockStaysOnItsScreen) {
    OpenThree();
    const QRect room = Form->screen()->availableGeometry();
    Form->move(room.x() + room.width() - Form->frameGeometry().width() - 10, Form->pos().y());
    Settle();
    Item()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dock().isVisible(); }, kPatience));
    Settle();
    EXPECT_GE(Form->View().width(), 639);
    EXPECT_LE(Form->pos().x() + Form->frameGeometry().width(), room.x() + room.width());
    EXPECT_GE(Form->pos().x(), room.x());
}

TEST_F(LayersTest, UncheckingHidesTheFacesAndFitFramesWhatIsLeft) {
    OpenThree();
    Item()->trigger();
    Settle();
    Form->RunViewCommand(TViewCommand::Fit);
    const float wholeScale = Form->Model().Entity->ViewScale;
    Form->RunViewCommand(TViewCommand::Reset);
    Settle();

    const std::uint64_t faces = Form->Model().Entity->Faces.size();
    Check("Left", false);
    EXPECT_FALSE(Drawn(-2));
    EXPECT_TRUE(Drawn(0));
    EXPECT_TRUE(Drawn(2));
    // Not read again: the same model, with every face.
    EXPECT_EQ(Form->Model().Entity->Faces.size(), faces);

    // Fit frames the two squares left (x from -0.5 to 2.5): larger, and centred on them.
    Form->RunViewCommand(TViewCommand::Fit);
    Settle();
    const float scale = Form->Model().Entity->ViewScale;
    EXPECT_GT(scale, wholeScale * 1.5f);
    EXPECT_NEAR(Form->Model().Entity->Position.x, -1 * scale, 0.05f * scale);

    Dock().NoneButton().click();
    Settle();
    EXPECT_EQ(Listed(), (std::vector<std::pair<std::string, bool>>{
                            {"Right", false}, {"Off", false}, {"Left", false}}));
    Form->RunViewCommand(TViewCommand::Reset);
    Settle();
    for (const double x : {-2.0, 0.0, 2.0})
        EXPECT_FALSE(Drawn(x)) << x;
    // Nothing to fit: the fit leaves a sound view.
    Form->RunViewCommand(TViewCommand::Fit);
    EXPECT_TRUE(std::isfinite(Form->Model().Entity->Position.x));

    Dock().AllButton().click();
    Settle();
    for (const double x : {-2.0, 0.0, 2.0})
        EXPECT_TRUE(Drawn(x)) << x;
}

TEST_F(LayersTest, WithTheDrawingsColoursALayerSwitchedOffStartsHidden) {
    DrawingColoursForThisRun = true;
    OpenThree();
    EXPECT_EQ(Listed(), (std::vector<std::pair<std::string, bool>>{
                            {"Right", true}, {"Off", false}, {"Left", true}}));
    EXPECT_TRUE(Drawn(-2));
    EXPECT_FALSE(Drawn(0));
    EXPECT_TRUE(Drawn(2));
    EXPECT_FALSE(Dock().Item("Off")->toolTip(0).isEmpty());
}

// A reading again keeps what the user chose; switching the drawing's colours on hides the
// layers the drawing switches off, as an opening with them on does.
TEST_F(LayersTest, ReadingAgainKeepsTheUsersChoice) {
    OpenThree();
    Check("Left", false);
    Guarded([this] { Form->onReload(); });
    Settle();
    EXPECT_EQ(Listed(), (std::vector<std::pair<std::string, bool>>{
                            {"Right", true}, {"Off", true}, {"Left", false}}));
    EXPECT_FALSE(Drawn(-2));

    Find<QAction>("actionDrawingColours")->trigger();
    Settle();
    EXPECT_EQ(Listed(), (std::vector<std::pair<std::string, bool>>{
                            {"Right", true}, {"Off", false}, {"Left", false}}));
    EXPECT_FALSE(Drawn(0));
}

TEST_F(LayersTest, TheExportWritesTheFacesShown) {
    OpenThree();
    Check("Right", false);
    const std::string stl = files.Path("shown.stl");
    Guarded([&] { Form->ExportMeshTo(stl); });
    std::ifstream in(stl, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 84u);
    const auto count = static_cast<unsigned char>(bytes[80]);
    EXPECT_EQ(count, 4); // two squares of two triangles
}

TEST_F(LayersTest, TheDockIsRememberedAndSaysWhenThereIsNoModel) {
    Start();
    ShowAndSettle();
    EXPECT_TRUE(Item()->isEnabled());
    Item()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dock().isVisible(); }, kPatience));
    EXPECT_EQ(Dock().List().topLevelItemCount(), 0);
    EXPECT_EQ(Find<QLabel>("layersNote")->text(), "No model");
    EXPECT_FALSE(Dock().AllButton().isEnabled());
    Form->close();
    Start();
    ShowAndSettle();
    EXPECT_TRUE(Dock().isVisible());
    EXPECT_TRUE(Item()->isChecked());
}

} // namespace
} // namespace pv::test
