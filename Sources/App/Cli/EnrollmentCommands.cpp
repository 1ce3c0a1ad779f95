// Commands of enrollment and device identity: the typed-code join, the device's details, the
// carrier report.
#include "Cli/CliContext.h"
#include "Cli/CliReport.h"
#include "Cli/TaskWaiter.h"

#include "Core/AppDelegate.h"
#include "Core/DataLoader.h"
#include "Core/TaskHelper.h"
#include "Enrollment/ActivationModel.h"
#include "Enrollment/DeviceInfoReporter.h"
#include "Enrollment/EnrollmentCompletion.h"
#include "Enrollment/GBDeviceInfo.h"
#include "Platform/DeviceIdentity.h"
#include "Platform/HttpClient.h"
#include "Platform/PushToken.h"
#include "Platform/RecordingUrlOpener.h"
#include "Platform/RunLoop.h"
#include "Platform/TelephonyNetworkInfo.h"
#include "Platform/UrlOpener.h"

#include <iostream>
#include <memory>

namespace veltrane::cli {

namespace {

    // How the last configuration download ended, as the completion reported it.
    struct JoinOutcome {
        // Set by the two listener callbacks that end a join, and the condition on which join stops
        // waiting.
        bool finished = false;
        // Has a meaning only once finished is true; it then selects between ExitTaskError and
        // ExitSuccess.
        bool failed = false;
        // Carries the cause from joinFailed to the failureShown call that prints it. On its own it
        // does not end the join.
        std::string reason;
    };

    // One object for the whole process, created at the first call. The listener's callbacks
    // outlive the function that installs them, so they reach the state through this reference and
    // not through captured locals.
    JoinOutcome& joinOutcome()
    {
        static JoinOutcome outcome;
        return outcome;
    }

    // The completion of a join prints what a screen would show: the enrollment address it opened, or
    // the system's failure message. `open URL` ends in the same completion.
    void installJoinCompletion()
    {
        // Goes into the shared delegate, the same one whose finish hook openAddress wraps.
        auto completion = EnrollmentCompletion::installInto(*AppDelegate::shared());
        EnrollmentCompletion::Listener listener;
        // Only remembers the reason. Printing waits for the message, so that both come out
        // together on one line.
        listener.joinFailed = [](const std::string& reason) { joinOutcome().reason = reason; };
        listener.failureShown = [](const std::string& message, double) {
            // One line: what the screen shows, and why.
            auto& outcome = joinOutcome();
            // The reason is added only when the message lacks it. "Failed" with reason "timeout"
            // becomes "Failed（timeout）", while "Failed: timeout" stays as it is.
            bool saysWhy = outcome.reason.empty() || message.find(outcome.reason) != std::string::npos;
            CliReport::error(saysWhy ? message : message + "（" + outcome.reason + "）");
            // Cleared after use, so that a later failure without a reason of its own does not
            // repeat this one.
            outcome.reason.clear();
            outcome.finished = true;
            outcome.failed = true;
        };
        // An address that no browser took is no finished join.
        listener.enrollmentOpened = [](const std::string& url, bool opened) {
            // The address is printed whether or not it was opened, so it can still be used by
            // hand.
            std::cout << url << "\n";
            if (!opened)
                CliReport::error("the enrollment address was not opened");
            joinOutcome().finished = true;
            joinOutcome().failed = !opened;
        };
        completion->setListener(std::move(listener));
    }

    // Hands the code to the activation model and, if it is accepted, runs the main loop until the
    // listener marks the join as finished. The outcomes that start no download return at once with
    // their own message.
    int join(const std::string& code, bool noBrowser)
    {
        // Replaces the shared opener before the code is submitted, so the enrollment address at
        // the end of the join goes to the recording one.
        if (noBrowser)
            UrlOpener::setShared(std::make_shared<RecordingUrlOpener>());
        // Must come before pressSN: a callback could already fire during that call, and a reset
        // afterwards would wipe out its result.
        joinOutcome() = {};
        switch (ActivationModel::pressSN(code)) {
        case ActivationModel::Outcome::Ignored:
            return CliReport::usage(
                "the activation code must be exactly " + std::to_string(ActivationModel::codeLength) + " characters");
        case ActivationModel::Outcome::NoCertAddress:
            return CliReport::error(
                "the PList resource names no server (" + ActivationModel::plistResourcePath().string() + ")");
        case ActivationModel::Outcome::Refused:
            return CliReport::error("the launch address was refused");
        // The only outcome that leaves something to wait for, so it alone goes on to the loop
        // below.
        case ActivationModel::Outcome::HandedOn:
            break;
        }
        // A false return means the limit ran out with no callback having set finished, so failed
        // says nothing yet.
        if (!RunLoop::main().runUntil([] { return joinOutcome().finished; }, 300))
            return CliReport::error("the configuration download did not end");
        // No message is needed here, as the listener has printed either the address or the
        // failure.
        return joinOutcome().failed ? ExitTaskError : ExitSuccess;
    }

    // The device's details as name and text; without a SIM, "carrier" is "none (no SIM)" in text
    // and absent from the property list.
    int printDevice(bool asPlist)
    {
        // The fields are gathered once and then either printed as a property list or walked line
        // by line, so an entry added to the dictionary shows up in both forms.
        auto details = GBDeviceInfo::deviceDetails();
        PlistDictionary fields { { "identifier", DeviceIdentity::uniqueIdentifier() },
            { "machine", GBDeviceInfo::rawSystemInfoString() }, { "model", details.model },
            { "family", details.family }, { "display", details.display },
            { "majorModelNumber", details.majorModelNumber }, { "minorModelNumber", details.minorModelNumber } };
        auto carrier = TelephonyNetworkInfo::subscriberCellularProvider();
        // The four carrier fields are added together or not at all.
        if (carrier) {
            fields.append("carrierName", carrier->carrierName);
            fields.append("mobileCountryCode", carrier->mobileCountryCode);
            fields.append("mobileNetworkCode", carrier->mobileNetworkCode);
            fields.append("isoCountryCode", carrier->isoCountryCode);
        }
        if (asPlist) {
            CliReport::printPlist(PlistValue(std::move(fields)));
            return ExitSuccess;
        }
        for (const auto& [name, value] : fields)
            std::cout << name << "\t" << value.text() << "\n";
        if (!carrier)
            std::cout << "carrier\tnone (no SIM)\n";
        return ExitSuccess;
    }

    // Starts the report through the loader, waits for its task and then judges it by the
    // reporter's own record. The waiter's result is not consulted; it only marks the end.
    int reportCarrier()
    {
        auto waiter = TaskWaiter::make();
        DataLoader::loader().detectAndPostDeviceInfo(waiter);
        if (!waiter->waitForFinish())
            return CliReport::error("the carrier report did not end");
        // Has to be read after the wait, since before it the record would not yet describe this
        // run.
        auto report = DeviceInfoReporter::lastReport();
        switch (report.status) {
        case DeviceInfoReporter::Status::Sent:
            // The body goes to standard output and the address with the status to standard error,
            // so redirected output holds the body alone.
            std::cout << report.body << "\n";
            std::cerr << "sent to " << report.url << " (HTTP " << report.httpStatus << ")\n";
            return ExitSuccess;
        case DeviceInfoReporter::Status::NoServerAddress:
            return CliReport::error(std::string("nothing sent: ") + TaskHelper::noServerMessage);
        case DeviceInfoReporter::Status::TransportFailed:
            // The body is shown even though it did not get through, followed by the cause.
            std::cout << report.body << "\n";
            return CliReport::error(report.failure);
        // Leaves the switch for the error below it, which also ends the function for a value no
        // case names.
        case DeviceInfoReporter::Status::NotRun:
            break;
        }
        return CliReport::error("the carrier report did not run");
    }

    // What the app does when the platform hands it the push token: post the token's text to the
    // notices endpoint. The app ignores the outcome; here a failed post is reported.
    int reportPushToken()
    {
        // Asked first, so that without a server address no token is created or stored.
        auto url = DataLoader::getNotificationListUrl();
        if (!url)
            return CliReport::error(std::string("nothing sent: ") + TaskHelper::noServerMessage);
        auto token = PushToken::loadOrCreate(PushToken::defaultFile());
        if (!token)
            return CliReport::error("the push token could not be kept in " + PushToken::defaultFile().string());
        auto body = AppDelegate::deviceTokenDescription(*token);
        // Printed before the post, so the text is visible even when sending fails.
        std::cout << body << "\n";
        auto answer = HttpClient::post(*url, body, TaskHelper::requestTimeoutSeconds());
        if (!answer.succeeded())
            return CliReport::error(answer.error->description);
        // The HTTP status is shown but not tested: a post that got an answer ends in success here,
        // even with status 500.
        std::cerr << "sent to " << *url << " (HTTP " << answer.response->status << ")\n";
        return ExitSuccess;
    }

} // namespace

// Installs the join completion while the commands are being registered, thus before any callback
// can run. The command open relies on this as well, because openAddress keeps and calls the hook
// it finds.
void registerEnrollmentCommands(CLI::App& app, CliContext& context)
{
    // A finished configuration download completes the join.
    installJoinCompletion();

    // The parsed values live in shared pointers, as the callback reads them after this function
    // has returned.
    auto code = std::make_shared<std::string>();
    auto noBrowser = std::make_shared<bool>(false);
    auto* joinCommand
        = app.add_subcommand("join", "join with a typed 20-character activation code, as the activation screen does");
    joinCommand->add_option("CODE", *code)->required();
    joinCommand->add_flag("--no-browser", *noBrowser, "print the enrollment address without opening it");
    joinCommand->callback(context.run([code, noBrowser] { return join(*code, *noBrowser); }));

    auto devicePlist = std::make_shared<bool>(false);
    auto* device = app.add_subcommand("device", "print the device identifier, machine details and carrier");
    CliReport::addPlistFlag(device, *devicePlist);
    device->callback(context.run([devicePlist] { return printDevice(*devicePlist); }));

    auto* report = app.add_subcommand("report", "run one of the background reports");
    // A bare report is refused: exactly one of the two reports must be named. Neither takes
    // options, so their functions are passed to run directly.
    report->require_subcommand(1);
    report->add_subcommand("carrier", "run the carrier report once and print the body it sent")
        ->callback(context.run(reportCarrier));
    report->add_subcommand("push-token", "post the kept push token to the server, as the app does when it registers")
        ->callback(context.run(reportPushToken));
}

} // namespace veltrane::cli
