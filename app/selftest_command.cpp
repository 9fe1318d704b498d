// The selftest command.
#include "app/selftest_command.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "app/session.h"
#include "base/iqor_string.h"
#include "velmora_test.h"

namespace {

std::wstring TakeText(IQorString* text) {
    if (!text)
        return std::wstring();
    std::wstring out;
    if (const wchar_t* chars = text->Chars())
        out.assign(chars, text->Length());
    text->Release();
    return out;
}

std::string FaultDescription(const std::string& name) {
    for (const auto& f : VelmoraTest::EnumeratorFaults())
        if (f.name == name)
            return f.description;
    return std::string();
}

// Runs every test of one registered test object; returns how many failed.
int RunTests(IUnitTest* tests, std::ostream& out, int& total) {
    tests->RegisterTests();
    IQorString* owners = nullptr;
    tests->GetOwners(&owners);
    out << "Test object of " << Utf8(TakeText(owners)) << "\n";
    LONG count = 0;
    tests->GetTestCount(&count);
    int failed = 0;
    for (LONG i = 0; i < count; ++i) {
        IQorString* name = nullptr;
        tests->GetTestName(i, &name);
        const std::string testName = Utf8(TakeText(name));
        tests->RunTest(i);
        VARIANT_BOOL passed = VARIANT_FALSE;
        IQorString* message = nullptr;
        tests->GetResult(&passed, &message);
        const std::string text = Utf8(TakeText(message));
        out << (passed ? "  PASS  " : "  FAIL  ") << testName << "\n";
        if (!text.empty())
            out << "        " << text << "\n";
        failed += passed ? 0 : 1;
        ++total;
    }
    return failed;
}

} // namespace

void PrintSelfTestHelp(std::ostream& out) {
    out << "selftest options:\n"
           "  --fault NAME  run the tests against a faulty variant of the host's event enumerators:\n";
    for (const auto& f : VelmoraTest::EnumeratorFaults())
        out << "                  " << f.name << ": " << f.description << "\n";
    out << "  --seed N      the bounce tests' seed (printed by every run, so that a run can be replayed)\n";
}

int RunSelfTestCommand(int argc, char** argv, std::ostream& out, std::ostream& err) {
    std::string fault;
    std::string seed;
    for (int i = 0; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--fault") == 0 && hasValue) {
            fault = argv[++i];
        } else if (std::strcmp(argv[i], "--seed") == 0 && hasValue) {
            seed = argv[++i];
            char* end = nullptr;
            std::strtoll(seed.c_str(), &end, 10);
            if (seed.empty() || *end != '\0') {
                err << "velmora: selftest --seed takes a number\n";
                return 2;
            }
        } else {
            err << "velmora: selftest takes --fault NAME and --seed N, not '" << argv[i] << "'\n";
            return 2;
        }
    }
    Session session(out);
    if (!VelmoraTest::SetEnumeratorFault(fault)) {
        err << "velmora: no enumerator fault named '" << fault << "'\n";
        PrintSelfTestHelp(err);
        return 2;
    }
    if (seed.empty())
        seed = std::to_string(int32_t(uint32_t(uint64_t(std::time(nullptr)))));
        // The module's bounce tests read their seed from the environment.
#if defined(_WIN32)
    _putenv_s("TIROVA_BOUNCE_SEED", seed.c_str()); // the C runtime's environment, which the module reads
#else
    setenv("TIROVA_BOUNCE_SEED", seed.c_str(), 1);
#endif

    std::string error;
    if (!session.LoadModule(error)) {
        err << "velmora: " << error << "\n";
        return 2;
    }
    IUnitTestRegistry* registry = nullptr;
    if (FAILED(CoGetClassObject(CLSID_VynUnitTestRegistry, CLSCTX_INPROC_SERVER, nullptr, __uuidof(IUnitTestRegistry),
                                (void**)&registry)) ||
        !registry) {
        err << "velmora: the host has no unit-test registry\n";
        return 2;
    }
    if (fault.empty() || fault == "none")
        out << "Self-tests against the faithful event enumerators";
    else
        out << "Self-tests against faulty event enumerators (" << fault << ": " << FaultDescription(fault) << ")";
    out << ", bounce seed " << seed << "\n";
    LONG objects = 0;
    registry->GetCount(&objects);
    int failed = 0;
    int total = 0;
    for (LONG i = 0; i < objects; ++i) {
        IUnitTest* tests = nullptr;
        if (FAILED(registry->GetItem(i, &tests)) || !tests)
            continue;
        failed += RunTests(tests, out, total);
        tests->Release();
    }
    registry->Release();
    out << total << " tests, " << total - failed << " passed, " << failed << " failed\n";
    VelmoraTest::SetEnumeratorFault("");
    return failed ? 1 : 0;
}
