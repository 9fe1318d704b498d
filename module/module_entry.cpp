// The library's entry points: DllMain makes and deletes the module object; DllRegisterClassObjects, the one
// export the host calls after loading, does the module's start-up (version report, display palette) once and
// registers the module's class objects with the host's framework.
#include <windows.h>

#include <new>

#include "base/xqor.h"
#include "core/document_dialogs.h"
#include "core/table_view_manager_factory.h"
#include "host/build_version_report.h"
#include "host/doc_view_class.h"
#include "host/host_accessors.h"
#include "host/module_object.h"
#include "host/msg_id.h"
#include "host/tirova_document_class.h"
#include "host/tirova_message_classes.h"
#include "resources/resource.h"
#include "selftest/tirova_unit_tests.h"
#include "tableview/table_view_mgr.h"
#include "views/module_dialogs.h"
#include "views/tirova_analysis_view.h"
#include "views/tirova_results_view.h"
#include "views/tirova_table_view.h"

#include <platform_api.h>

#define TIROVA_EXPORT extern "C" PLATFORM_DLL_EXPORT

namespace {

// The documents' table-view managers: the framework's, each handed out with one reference.
ITableViewManager* NewTableViewManager() {
    auto* manager = new TVF_TableViewMgr;
    manager->AddRef();
    return static_cast<ITableViewManager*>(manager);
}

template <class View> using ViewClassOf = VynOwlDocViewClass<VynOwlDocView<View>>;

// Makes a class object with its first reference, registers it and drops that reference: the registry keeps
// its own.
template <class Object> void RegisterClassObject(IVynClassRegistry* registry, Object* object, IUnknown* face) {
    object->AddRef();
    registry->Register(face);
    object->Release();
}

template <class View> void RegisterViewClass(IVynClassRegistry* registry, UINT titleId, DWORD (*typeId)()) {
    owl::TModule* module = Tirova::ModuleObject();
    Qor::String title(module ? module->GetHandle() : nullptr, titleId, true);
    auto* viewClass = new ViewClassOf<View>(title, &ViewClassCategoryGUID, 1, title, typeId, module);
    RegisterClassObject(registry, viewClass, static_cast<IDocViewClass*>(viewClass));
}

// What the module does once it is loaded: work that reaches the host, COM and the screen, which must wait for the
// host's first call because DllMain runs under the loader lock.
void StartUpOnFirstCall() {
    static bool done = false;
    if (done)
        return;
    done = true;
    try {
        ReportBuildVersion();
    } catch (const std::bad_alloc&) {
        // The report is a courtesy to the host; the module works without it.
    }
    SetupDisplayPalette(false);
}

HRESULT RegisterClassObjects() {
    StartUpOnFirstCall();
    // Without the framework nothing can be registered; the user has been told why.
    IVynClassRegistry* registry = GetVynClassRegistry();
    if (!registry) {
        HRESULT failure = HostFrameworkFailure();
        return FAILED(failure) ? failure : REGDB_E_CLASSNOTREG;
    }
    // What the documents need of the table-view framework and of the views, before the first document is made.
    Tirova::SetTableViewManagerFactory(&NewTableViewManager);
    Tirova::SetDocumentDialogs(Tirova::ModuleDialogs());
    auto* documentClass = new Tirova::DocumentClass;
    RegisterClassObject(registry, documentClass, documentClass->ClassFace());
    RegisterViewClass<Tirova::TirovaTableView>(registry, IDS_TABLE_VIEW_TITLE,
                                               &MsgIdClass<&Tirova::TirovaTableViewGUID, 1>::GetId);
    RegisterViewClass<Tirova::TirovaResultsView>(registry, IDS_RESULTS_VIEW_TITLE,
                                                 &MsgIdClass<&Tirova::TirovaResultsViewGUID, 1>::GetId);
    RegisterViewClass<Tirova::TirovaAnalysisView>(registry, IDS_ANALYSIS_VIEW_TITLE,
                                                  &MsgIdClass<&Tirova::TirovaAnalysisViewGUID, 1>::GetId);
    RegisterMessageClasses();
    if (IUnitTestRegistry* tests = GetUnitTestRegistry()) {
        auto* selfTests = new Tirova_UnitTests;
        selfTests->AddRef();
        tests->Register(selfTests);
        selfTests->Release();
    }
    return S_OK;
}

} // namespace

TIROVA_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    // Under the loader lock: memory and kernel32 only. Everything that reaches the host, COM, user32 or gdi32
    // waits for DllRegisterClassObjects. No exception leaves the entry point: the host's loader called it.
    if (reason == DLL_PROCESS_ATTACH) {
        try {
            Tirova::ModuleObject() = new owl::TModule(nullptr, instance, true);
        } catch (const std::bad_alloc&) {
            return FALSE; // the load fails cleanly
        }
        DisableThreadLibraryCalls(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        delete Tirova::ModuleObject();
        Tirova::ModuleObject() = nullptr;
    }
    return TRUE;
}

TIROVA_EXPORT HRESULT DllRegisterClassObjects(void*) {
    try {
        return RegisterClassObjects();
    } catch (const XQor& error) {
        return error.GetHResult();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
