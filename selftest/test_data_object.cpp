// The data-object factory and the self-tests' data objects.
#include "selftest/test_data_object.h"

#include "host/host_accessors.h"
#include "host/msg_id.h"

WORD GetDataObjectFactoryGuidIndex() { return GuidIndexGetter<&GUID_DataObjectFactory>::Get(); }

DWORD GetDataObjectFactoryId() { return MsgIdClass<&GUID_DataObjectFactory, 0>::GetId(); }

IDataObjectFactory* GetDataObjectFactory() {
    static HostAccessorDetail::AccessorState state;
    return static_cast<IDataObjectFactory*>(
        HostAccessorDetail::FetchService(state, GetDataObjectFactoryId(), __uuidof(IDataObjectFactory)));
}

ITrazelDataAccess* CreateTestDataObject() {
    IDataObjectFactory* factory = GetDataObjectFactory();
    ITrazelDataAccess* object = nullptr;
    if (!factory || FAILED(factory->CreateDataObject(0, __uuidof(ITrazelDataAccess), (void**)&object)))
        return nullptr;
    return object;
}
