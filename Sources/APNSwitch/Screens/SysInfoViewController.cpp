/*
 * Shows the system information screen: a table with the current APN and network addresses in its
 * first section and the device's details in the second. gatherValues fills matching arrays of
 * labels and values once, when the view loads, and the table callbacks read from them. Each
 * appearance refreshes only the APN text. The screen carries its own navigation bar, so it hides
 * the navigation controller's bar while it is showing and brings it back on leaving. A bar or
 * table that the layout does not provide is built in code.
 */
#include "APNSwitch/Screens/SysInfoViewController.h"

#include "APNSwitch/ApnStore.h"
#include "APNSwitch/Screens/ApnBackButton.h"
#include "APNSwitch/Screens/ApnServices.h"
#include "Kit/Device.h"
#include "Kit/ImageView.h"
#include "Kit/Label.h"
#include "Kit/NavigationController.h"
#include "Platform/NetworkInfo.h"

namespace veltrane {

namespace {
    constexpr double titleWidth = 100;
    constexpr double cellMargin = 10;

    std::string deviceValue(std::string_view key, std::string machine)
    {
        // A staged value for the key wins; the machine's own value is used only when there is
        // none.
        return NetworkInfo::stagedDeviceValue(key).value_or(std::move(machine));
    }
} // namespace

std::shared_ptr<SysInfoViewController> SysInfoViewController::make()
{
    return std::shared_ptr<SysInfoViewController>(new SysInfoViewController());
}

SysInfoViewController::SysInfoViewController()
{
    setLayoutName("SysInfoViewController");
}

void SysInfoViewController::setOutlet(const std::string& name, const std::shared_ptr<kit::View>& view)
{
    // An outlet of another type casts to null and is treated like a missing one: viewDidLoad
    // builds the replacement.
    if (name == "tableViews")
        _tableViews = std::dynamic_pointer_cast<kit::TableView>(view);
    else if (name == "navBar")
        _navigationBar = std::dynamic_pointer_cast<kit::NavigationBar>(view);
}

std::string SysInfoViewController::ipTextFor(const std::string& internetStatus)
{
    std::optional<std::string> address;
    // Any status other than "wifi" and "3g" leaves address unset and ends in noIpText.
    if (internetStatus == "wifi") {
        address = NetworkInfo::en0Address();
    } else if (internetStatus == "3g") {
        // Nothing in this system writes that file; a handset's own tools might.
        address = ApnServices::store()->readFile(sysIpFileName);
    }
    // A lookup can succeed and still give nothing worth showing: an empty text, a printed null or
    // the link-local address of the loopback interface. These all become noIpText.
    if (!address || address->empty() || *address == "(null)" || *address == "fe80::1%lo0")
        return noIpText;
    return *address;
}

std::string SysInfoViewController::currentApnText()
{
    auto current = ApnServices::store()->currentSetting();
    // An unset and an empty setting look the same to the user, so the result falls back to
    // noApnText in both cases.
    return current && !current->empty() ? *current : std::string(noApnText);
}

void SysInfoViewController::gatherValues()
{
    std::string apnText = currentApnText();
    _ipAddress = ipTextFor(NetworkInfo::internetStatus());
    // Labels and values are paired by index, so each addition has to go into both arrays. The
    // current APN must stay first: viewWillAppear replaces the front value, and
    // cellForRowAtIndexPath highlights row 0. Despite their names, these arrays fill section 0.
    _filedLabelsSeion2 = { "当前APN", "IP地址" };
    _sysInfoSection2Array = { apnText, _ipAddress };
    // Without a MAC address the row is left out altogether, so the section has two rows instead of
    // three.
    if (auto mac = NetworkInfo::en0MacAddress()) {
        _filedLabelsSeion2.push_back("MAC地址");
        _sysInfoSection2Array.push_back(*mac);
    }
    auto& device = kit::Device::current();
    _fieldLabels = { "设备名称", "设备类别", "系统名称", "系统版本", "设备序号" };
    _sysInfoArray = { deviceValue("deviceName", device.name()), deviceValue("deviceModel", device.model()),
        deviceValue("systemName", device.systemName()), deviceValue("systemVersion", device.systemVersion()),
        deviceValue("deviceIdentifier", device.uniqueIdentifier()) };
}

void SysInfoViewController::viewDidLoad()
{
    // The values come first because reloadData below reads them, and the bar comes before the
    // table because a table built here starts at the bar's lower edge. With a 44-point bar in a
    // view 460 high, the table starts at 44 and is 416 high.
    gatherValues();
    installNavigationBar();
    if (!_tableViews) {
        double top = _navigationBar ? _navigationBar->frame().maxY() : 0;
        _tableViews = std::make_shared<kit::TableView>(
            kit::Rect { 0, top, view()->bounds().width(), view()->bounds().height() - top });
        _tableViews->setAutoresizingMask(kit::FlexibleSize);
        view()->addSubview(_tableViews);
    }
    _tableViews->setBackgroundView(std::make_shared<kit::ImageView>(kit::Image::named("tablebackImg.png")));
    _tableViews->setDataSource(self<kit::TableViewDataSource>());
    _tableViews->setDelegate(self<kit::TableViewDelegate>());
    _tableViews->reloadData();
    _tableViews->setContentSize(_tableViews->frame().size);
}

void SysInfoViewController::installNavigationBar()
{
    if (!_navigationBar) {
        _navigationBar = std::make_shared<kit::NavigationBar>(kit::Rect { 0, 0, view()->bounds().width(), 44 });
        _navigationBar->setAutoresizingMask(kit::FlexibleWidth);
        view()->addSubview(_navigationBar);
    }
    // An item that came with the layout is reused; a second one is pushed only when the bar has
    // none. The pointer is kept so that viewWillAppear can renew the title.
    _navItem = _navigationBar->topItem();
    if (!_navItem) {
        _navItem = std::make_shared<kit::NavigationItem>();
        _navigationBar->pushNavigationItem(_navItem);
    }
    _navItem->setTitle(title());
    _navItem->setLeftBarButtonItem(ApnBackButton::item(weakAction(&SysInfoViewController::back)));
}

void SysInfoViewController::viewWillAppear(bool animated)
{
    kit::ViewController::viewWillAppear(animated);
    if (_navItem)
        _navItem->setTitle(title());
    // This screen has its own bar, and two would be stacked if the controller's stayed visible.
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(true, false);
    // The setting in force can change while the screen is kept (a record switched or deleted);
    // the other values are the ones gathered when it was made.
    if (!_sysInfoSection2Array.empty() && _sysInfoSection2Array.front() != currentApnText()) {
        _sysInfoSection2Array.front() = currentApnText();
        if (_tableViews)
            _tableViews->reloadData();
    }
    // Nothing to scroll: the rows fit the table, whatever room the hidden bar gave it.
    if (_tableViews)
        _tableViews->setContentSize(_tableViews->frame().size);
}

void SysInfoViewController::viewWillDisappear(bool animated)
{
    kit::ViewController::viewWillDisappear(animated);
    // The controller's bar is shared by the whole stack, so it has to be back for the next screen.
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(false, false);
}

void SysInfoViewController::back()
{
    if (auto* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

int SysInfoViewController::numberOfSectionsInTableView(kit::TableView&)
{
    return 2;
}

int SysInfoViewController::numberOfRowsInSection(kit::TableView&, int section)
{
    // Section 0 counts the APN and network values, and any other section counts the device values.
    // Counting values rather than labels makes the optional MAC row appear by itself.
    return static_cast<int>(section == 0 ? _sysInfoSection2Array.size() : _sysInfoArray.size());
}

std::optional<double> SysInfoViewController::heightForRowAtIndexPath(kit::TableView&, kit::IndexPath)
{
    // On a navigation stack, seven rows take 7 * 42 = 294 points, or 336 with the MAC row.
    return navigationController() ? 42 : 44;
}

std::optional<double> SysInfoViewController::heightForHeaderInSection(kit::TableView&, int)
{
    // No height, together with the empty view below, lets the two sections follow each other
    // without a header.
    return 0;
}

std::shared_ptr<kit::View> SysInfoViewController::viewForHeaderInSection(kit::TableView&, int)
{
    return std::make_shared<kit::View>();
}

std::shared_ptr<kit::TableViewCell> SysInfoViewController::cellForRowAtIndexPath(
    kit::TableView& table, kit::IndexPath path)
{
    const auto& titles = path.section == 0 ? _filedLabelsSeion2 : _fieldLabels;
    const auto& values = path.section == 0 ? _sysInfoSection2Array : _sysInfoArray;
    auto row = static_cast<std::size_t>(path.row);
    // Asks the same method that sizes the rows, so the labels fill their row at either height.
    double height = heightForRowAtIndexPath(table, path).value_or(44);
    auto cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, cellIdentifier);
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(kit::Color::whiteColor());

    bool currentApnRow = path.section == 0 && path.row == 0;
    kit::Color titleColor = currentApnRow ? currentApnColor : kit::Color::darkGrayColor();
    auto title = std::make_shared<kit::Label>(kit::Rect { cellMargin, 0, titleWidth, height });
    // A row beyond the array gives an empty text instead of an out-of-range access; the value
    // below is guarded in the same way.
    title->setText(row < titles.size() ? titles[row] : std::string());
    title->setFont(kit::Font::named("HelveticaNeue-Bold", 17));
    title->setTextColor(titleColor);
    title->setBackgroundColor(kit::Color::clearColor());
    cell->contentView()->addSubview(title);

    // The value starts at 10 + 100 = 110; in a table 320 points wide it gets 320 - 110 - 10 = 200.
    double valueX = cellMargin + titleWidth;
    auto value
        = std::make_shared<kit::Label>(kit::Rect { valueX, 0, table.frame().width() - valueX - cellMargin, height });
    value->setText(row < values.size() ? values[row] : std::string());
    // Cells are made while the view still has its layout's width; a wider screen widens the value.
    value->setAutoresizingMask(kit::FlexibleWidth);
    value->setTextAlignment(kit::TextAlignment::Left);
    // No line limit, and breaks at any character, so a long identifier without spaces wraps
    // instead of being cut off.
    value->setNumberOfLines(0);
    value->setLineBreakMode(kit::LineBreakMode::CharacterWrap);
    value->setBackgroundColor(kit::Color::clearColor());
    if (currentApnRow) {
        value->setTextColor(currentApnColor);
        value->setFont(kit::Font::named("HelveticaNeue-Bold", 17));
    } else {
        value->setFont(kit::Font::systemFont(15));
    }
    cell->contentView()->addSubview(value);
    return cell;
}

} // namespace veltrane
