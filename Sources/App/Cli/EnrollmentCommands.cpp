// Commands of enrollment and device identity: the typed-code join, the device's details, the
// carrier report.
#include "Cli/CliContext.h"
#include "Cli/TaskWaiter.h"

#include "Core/AppDelegate.h"
#include "Core/DataLoader.h"
#include "Core/TaskHelper.h"
#include "Enrollment/ActivationModel.h"
#include "Enrollment/DeviceInfoReporter.h"
#include "Enrollment/EnrollmentCompletion.h"
#include "Enrollment/GBDeviceInfo.h"
#include "Platform/DeviceIdentity.h"
#include "Platform/RecordingUrlOpener.h"
#include "Platform/RunLoop.h"
#include "Platform/TelephonyNetworkInfo.h"
#include "Platform/UrlOpener.h"

#include <iostream>
#include <memory>

namespace veltrane::cli {

namespace {

    // Start-up tasks of the shared loader (the traffic pass) may still run when a command is done;
    // the process waits for them so that none runs while it is being torn down.
    struct DrainQueueAtEnd {
        ~DrainQueueAtEnd() { DataLoader::loader().waitUntilIdle(); }
    };

    // How the last configuration download ended, as the completion reported it.
    struct JoinOutcome {
        bool finished = false;
        bool failed = false;
    };

    JoinOutcome& joinOutcome()
    {
        static JoinOutcome outcome;
        return outcome;
    }

    // The completion of a join prints what a screen would show: the enrollment address it opened, or
    // the system's failure message. `open URL` ends in the same completion.
    void installJoinCompletion()
    {
        auto completion = EnrollmentCompletion::installInto(*AppDelegate::shared());
        EnrollmentCompletion::Listener listener;
        listener.failureShown = [](const std::string& message, double) {
            std::cerr << message << "\n";
            joinOutcome() = { true, true };
        };
        listener.enrollmentOpened = [](const std::string& url, bool opened) {
            std::cout << url << "\n";
            if (!opened)
                std::cerr << "the enrollment address was not opened\n";
            joinOutcome() = { true, false };
        };
        completion->setListener(std::move(listener));
    }

    int join(const std::string& code, bool noBrowser)
    {
        DrainQueueAtEnd drain;
        if (noBrowser)
            UrlOpener::setShared(std::make_shared<RecordingUrlOpener>());
        joinOutcome() = {};
        switch (ActivationModel::pressSN(code)) {
        case ActivationModel::Outcome::Ignored:
            std::cerr << "the activation code must be exactly " << ActivationModel::codeLength << " characters\n";
            return ExitUsage;
        case ActivationModel::Outcome::NoCertAddress:
            std::cerr << "error: the PList resource names no server (" << ActivationModel::plistResourcePath().string()
                      << ")\n";
            return ExitTaskError;
        case ActivationModel::Outcome::Refused:
            std::cerr << "error: the launch address was refused\n";
            return ExitTaskError;
        case ActivationModel::Outcome::HandedOn:
            break;
        }
        if (!RunLoop::main().runUntil([] { return joinOutcome().finished; }, 300)) {
            std::cerr << "error: the configuration download did not end\n";
            return ExitTaskError;
        }
        return joinOutcome().failed ? ExitTaskError : ExitSuccess;
    }

    int printDevice()
    {
        auto details = GBDeviceInfo::deviceDetails();
        std::cout << "identifier\t" << DeviceIdentity::uniqueIdentifier() << "\n"
                  << "machine\t" << GBDeviceInfo::rawSystemInfoString() << "\n"
                  << "model\t" << details.model << "\n"
                  << "family\t" << details.family << "\n"
                  << "display\t" << details.display << "\n"
                  << "majorModelNumber\t" << details.majorModelNumber << "\n"
                  << "minorModelNumber\t" << details.minorModelNumber << "\n";
        auto carrier = TelephonyNetworkInfo::subscriberCellularProvider();
        if (!carrier) {
            std::cout << "carrier\tnone (no SIM)\n";
            return ExitSuccess;
        }
        std::cout << "carrierName\t" << carrier->carrierName << "\n"
                  << "mobileCountryCode\t" << carrier->mobileCountryCode << "\n"
                  << "mobileNetworkCode\t" << carrier->mobileNetworkCode << "\n"
                  << "isoCountryCode\t" << carrier->isoCountryCode << "\n";
        return ExitSuccess;
    }

    int reportCarrier()
    {
        DrainQueueAtEnd drain;
        auto waiter = TaskWaiter::make();
        DataLoader::loader().detectAndPostDeviceInfo(waiter);
        if (!waiter->waitForFinish()) {
            std::cerr << "error: the carrier report did not end\n";
            return ExitTaskError;
        }
        auto report = DeviceInfoReporter::lastReport();
        switch (report.status) {
        case DeviceInfoReporter::Status::Sent:
            std::cout << report.body << "\n";
            std::cerr << "sent to " << report.url << " (HTTP " << report.httpStatus << ")\n";
            return ExitSuccess;
        case DeviceInfoReporter::Status::NoServerAddress:
            std::cerr << "nothing sent: " << TaskHelper::noServerMessage << "\n";
            return ExitTaskError;
        case DeviceInfoReporter::Status::TransportFailed:
            std::cout << report.body << "\n";
            std::cerr << "error: " << report.failure << "\n";
            return ExitTaskError;
        case DeviceInfoReporter::Status::NotRun:
            break;
        }
        std::cerr << "error: the carrier report did not run\n";
        return ExitTaskError;
    }

} // namespace

void registerEnrollmentCommands(CLI::App& app, CliContext& context)
{
    // Start-up wiring of the engines: the carrier report is the device-information task's work,
    // and a finished configuration download completes the join.
    DeviceInfoReporter::installWork();
    installJoinCompletion();

    auto code = std::make_shared<std::string>();
    auto noBrowser = std::make_shared<bool>(false);
    auto* joinCommand
        = app.add_subcommand("join", "join with a typed 20-character activation code, as the activation screen does");
    joinCommand->add_option("CODE", *code)->required();
    joinCommand->add_flag("--no-browser", *noBrowser, "print the enrollment address without opening it");
    joinCommand->callback(context.run([code, noBrowser] { return join(*code, *noBrowser); }));

    app.add_subcommand("device", "print the device identifier, machine details and carrier")
        ->callback(context.run(printDevice));

    auto* report = app.add_subcommand("report", "run one of the background reports");
    report->require_subcommand(1);
    report->add_subcommand("carrier", "run the carrier report once and print the body it sent")
        ->callback(context.run(reportCarrier));
}

} // namespace veltrane::cli
