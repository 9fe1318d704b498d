// Empty data objects of the host for the self-tests' synthetic recordings, made by the host's data-object
// factory.
#pragma once

#include "selftest/com_holder.h"
#include "velmora.h"

// The host's index of the factory's GUID, fetched once.
WORD GetDataObjectFactoryGuidIndex();
// The factory's service id (index << 16), computed once.
DWORD GetDataObjectFactoryId();
// The factory service, fetched once and kept without a reference; null when the host has none.
IDataObjectFactory* GetDataObjectFactory();
// A new, empty data object with one reference, or null.
ITrazelDataAccess* CreateTestDataObject();

// A data object of one test, released when the test ends.
class TestDataObjectPtr : public ComHolder<ITrazelDataAccess> {
public:
    TestDataObjectPtr() : ComHolder<ITrazelDataAccess>(CreateTestDataObject()) {}
};
