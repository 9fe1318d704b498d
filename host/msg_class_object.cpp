// The operations of the message-class objects: metadata, message creation, declaration and help texts.
#include "host/msg_class_object.h"

#include <oleauto.h>

#include <vector>

#include "base/xqor.h"
#include "host/bstr_out.h"

namespace Qor {

MsgIdMessageClassObjectRootImpl::MsgIdMessageClassObjectRootImpl(DWORD id, const String& name, const String& category,
                                                                 const String& displayText, DWORD createFlags,
                                                                 DWORD secondWord, const String& declarationText)
    : id(id), name(name), category(category), displayText(displayText), createFlags(createFlags),
      secondWord(secondWord), declarationText(declarationText) {}

namespace {

// The parameter value of a message made from one automation argument: the argument as text, turned into a value
// by the id registry. Conversion failures are thrown as XQor.
IUnknown* ParameterFromArgument(const VARIANTARG& argument) {
    VARIANT copy;
    VariantInit(&copy);
    // Some SDKs declare the source without const; it is only read.
    HRESULT hr = VariantCopy(&copy, const_cast<VARIANTARG*>(&argument));
    if (FAILED(hr))
        ThrowXQor(hr);
    if (copy.vt != VT_BSTR) {
        VARIANT text;
        VariantInit(&text);
        hr = VariantChangeTypeEx(&text, &copy, 1033, 0, VT_BSTR);
        VariantClear(&copy);
        if (FAILED(hr))
            ThrowXQor(hr);
        copy = text;
    }
    String value(copy.bstrVal ? copy.bstrVal : L"", copy.bstrVal ? int(SysStringLen(copy.bstrVal)) : 0);
    VariantClear(&copy);
    IUnknown* parameter = nullptr;
    if (IVynIdRegistry* ids = GetVynIdRegistry())
        if (FAILED(ids->GetValueFromText(0, value.GetIQorString(), &parameter)))
            parameter = nullptr;
    return parameter;
}

// Splits at commas; a comma between "{{" and the next "}}" does not split.
std::vector<String> SplitFields(const String& text) {
    std::vector<String> fields;
    std::wstring all = text.wstr(), field;
    bool braced = false;
    for (size_t i = 0; i < all.size(); ++i) {
        if (!braced && all.compare(i, 2, L"{{") == 0) {
            braced = true;
            field += L"{{";
            ++i;
        } else if (braced && all.compare(i, 2, L"}}") == 0) {
            braced = false;
            field += L"}}";
            ++i;
        } else if (!braced && all[i] == L',') {
            fields.emplace_back(field);
            field.clear();
        } else {
            field += all[i];
        }
    }
    fields.emplace_back(field);
    return fields;
}

std::wstring ReplaceAll(std::wstring text, const std::wstring& from, const std::wstring& to) {
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

DWORD TypeCode(const String& word) {
    String lower = word;
    lower.MakeLower();
    if (lower == L"string")
        return 2;
    if (lower == L"safearray")
        return 3;
    if (lower == L"rect")
        return 4;
    if (lower == L"bool")
        return 5;
    return 0;
}

// The second declaration form, for a parameter of array or rectangle type: a text block.
String BlockDeclaration(const String& name, const std::vector<String>& fields, DWORD x) {
    std::wstring text;
    const bool framed = !(x & 0x10000000);
    if (framed)
        text += L"'" + std::wstring(L" Begin ") + name.wstr() + L"\n";
    for (size_t i = 0; i + 2 < fields.size(); i += 3)
        text +=
            ReplaceAll(fields[i + 1].wstr(), L";", L",") + L" " + ReplaceAll(fields[i + 2].wstr(), L";;", L",") + L"\n";
    if (framed)
        text += L"'" + std::wstring(L" End ") + name.wstr() + L"\n\n";
    return String(text);
}

} // namespace

String MessageInstanceText(IMessage* instance) {
    String text;
    DWORD flags = 0;
    if (!instance || FAILED(instance->GetFlags(&flags)) || !(flags & VYN_MSGFLAG_INSTANCE_TEXT))
        return text;
    IVynValue* valueFace = nullptr;
    if (FAILED(instance->QueryInterface(__uuidof(IVynValue), (void**)&valueFace)) || !valueFace)
        return text;
    DWORD value = 0;
    valueFace->GetValue(&value);
    valueFace->Release();
    String valueText;
    if (IVynIdRegistry* ids = GetVynIdRegistry()) {
        IQorString* t = nullptr;
        if (SUCCEEDED(ids->GetValueText(0, value, &t)))
            valueText.Attach(t);
    }
    text = L"VynId";
    text += L",";
    text += L"ViewType";
    text += L",";
    text += L"\"";
    text += valueText;
    text += L"\"";
    return text;
}

HRESULT MsgIdMessageClassObjectRoot::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid != __uuidof(IUnknown) && iid != __uuidof(IMsgIdMessageClassObject))
        return E_NOINTERFACE;
    *out = static_cast<IMsgIdMessageClassObject*>(this);
    AddRef();
    return S_OK;
}

HRESULT MsgIdMessageClassObjectRoot::GetId(DWORD* out) {
    if (!out)
        return E_POINTER;
    *out = CurrentId();
    return S_OK;
}

HRESULT MsgIdMessageClassObjectRoot::GetName(BSTR* out) { return StoreBstrText(name, out); }

HRESULT MsgIdMessageClassObjectRoot::GetCategory(BSTR* out) { return StoreBstrText(category, out); }

HRESULT MsgIdMessageClassObjectRoot::GetDisplayText(IQorString** out) {
    if (!out)
        return E_POINTER;
    *out = displayText.CopyIQorString();
    return S_OK;
}

HRESULT MsgIdMessageClassObjectRoot::GetFirstBool(VARIANT_BOOL* out) {
    if (!out)
        return E_POINTER;
    *out = VARIANT_TRUE;
    return S_OK;
}

HRESULT MsgIdMessageClassObjectRoot::GetSecondBool(VARIANT_BOOL* out) { return GetFirstBool(out); }

HRESULT MsgIdMessageClassObjectRoot::CreateMessage(DWORD, tagDISPPARAMS* arguments, IMessage** message) {
    if (!message)
        return E_POINTER;
    *message = nullptr;
    if (!arguments || arguments->cNamedArgs || arguments->cArgs > 1)
        return DISP_E_BADPARAMCOUNT;
    IUnknown* parameter = nullptr;
    if (arguments->cArgs == 1) {
        if (!arguments->rgvarg)
            return DISP_E_BADPARAMCOUNT;
        // A conversion failure is the caller's answer; no exception crosses the host's call.
        try {
            parameter = ParameterFromArgument(arguments->rgvarg[0]);
        } catch (const XQor& error) {
            return error.GetHResult();
        }
    }
    IVynMessageService* service = GetVynMessageService();
    const DWORD emptyBlock = 0;
    HRESULT hr = service ? service->CreateMessage(CurrentId(), createFlags, parameter, parameter != nullptr, 0,
                                                  &emptyBlock, message)
                         : E_FAIL;
    if (parameter)
        parameter->Release();
    if (FAILED(hr))
        *message = nullptr;
    // The service hands the message out with the one reference that now belongs to the caller.
    return FAILED(hr) ? hr : S_OK;
}

HRESULT MsgIdMessageClassObjectRoot::WriteMessageDeclaration(DWORD, IMessage* instance, IVynDeclarationSink* sink,
                                                             DWORD x) {
    if (!sink)
        return E_FAIL;
    String instanceText = MessageInstanceText(instance);
    String context;
    IQorString* contextText = nullptr;
    HRESULT contextResult = sink->GetContextText(0, &contextText);
    context.Attach(contextText);
    if (name.IsEmpty() || context.IsEmpty())
        return contextResult;
    IVynDeclarationBuilder* builder = nullptr;
    if (FAILED(sink->GetBuilder(0, &builder)) || !builder)
        return S_OK;
    builder->Begin(context.GetIQorString(), name.GetIQorString());
    if (!instanceText.IsEmpty()) {
        std::vector<String> fields = SplitFields(instanceText);
        if (fields.size() % 3 != 0) {
            builder->Release();
            return S_OK;
        }
        for (size_t i = 0; i < fields.size(); i += 3) {
            DWORD code = TypeCode(fields[i]);
            if (code == 3 || code == 4) {
                builder->Release();
                return sink->Write(BlockDeclaration(name, fields, x).GetIQorString(), x);
            }
            String second(ReplaceAll(fields[i + 1].wstr(), L";", L","));
            String third(ReplaceAll(fields[i + 2].wstr(), L";;", L","));
            builder->AddParameter(second.GetIQorString(), third.GetIQorString(), code);
        }
    }
    String result;
    IQorString* resultText = nullptr;
    builder->GetResultText(&resultText);
    result.Attach(resultText);
    builder->Release();
    return sink->Write(result.GetIQorString(), x);
}

HRESULT MsgIdMessageClassObjectRoot::WriteDeclaration(DWORD unused, IVynDeclarationSink* sink, DWORD x) {
    if (!declarationText.IsEmpty()) {
        if (!sink)
            return E_FAIL;
        return sink->Write(declarationText.GetIQorString(), x);
    }
    return WriteMessageDeclaration(unused, nullptr, sink, x);
}

HRESULT MsgIdMessageClassObjectRoot::WriteHelp(DWORD, IVynHelpSink* sink, DWORD x) {
    if (name.IsEmpty() || !sink)
        return S_OK;
    String line(L"Name:        ");
    line += name;
    sink->Line(line.GetIQorString(), x);
    if (!displayText.IsEmpty()) {
        String description(L"Description: ");
        description += displayText;
        sink->Line(description.GetIQorString(), x);
    }
    return S_OK;
}

} // namespace Qor
