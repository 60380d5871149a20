// ldap_floor HOST PORT BASE: the fastest a bare program reads the names of
// the enabled computers under BASE: anonymous bind, the same paged search,
// pages of 1,000. Prints milliseconds and the count.
#include <windows.h>
#include <winldap.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    auto wide = [](const char* s) {
        std::wstring w(std::strlen(s), L'\0');
        for (std::size_t i = 0; i < w.size(); ++i) w[i] = static_cast<unsigned char>(s[i]);
        return w;
    };
    std::wstring host = wide(argv[1]), base = wide(argv[3]);
    wchar_t filter[] =
        L"(&(objectCategory=computer)(!(userAccountControl:1.2.840.113556.1.4.803:=2)))";
    wchar_t name[] = L"name";
    PWCHAR attributes[] = {name, nullptr};
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    LDAP* ld = ldap_initW(host.data(), static_cast<ULONG>(std::atoi(argv[2])));
    ULONG version = LDAP_VERSION3;
    ldap_set_optionW(ld, LDAP_OPT_PROTOCOL_VERSION, &version);
    if (ldap_simple_bind_sW(ld, nullptr, nullptr) != LDAP_SUCCESS) return 1;
    PLDAPSearch search = ldap_search_init_pageW(ld, base.data(), LDAP_SCOPE_SUBTREE, filter,
                                                attributes, 0, nullptr, nullptr, 0, 0, nullptr);
    std::vector<std::wstring> names;
    for (;;) {
        ULONG total = 0;
        LDAPMessage* page = nullptr;
        const ULONG result = ldap_get_next_page_s(ld, search, nullptr, 1000, &total, &page);
        if (result == LDAP_SUCCESS) {
            for (LDAPMessage* e = ldap_first_entry(ld, page); e; e = ldap_next_entry(ld, e)) {
                PWCHAR* values = ldap_get_valuesW(ld, e, name);
                if (values != nullptr && *values != nullptr) names.emplace_back(*values);
                if (values != nullptr) ldap_value_freeW(values);
            }
        }
        if (page != nullptr) ldap_msgfree(page);
        if (result != LDAP_SUCCESS) break;
    }
    ldap_search_abandon_page(ld, search);
    ldap_unbind(ld);
    QueryPerformanceCounter(&end);
    std::printf("%.2f %u\n", 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
                                 static_cast<double>(frequency.QuadPart),
                static_cast<unsigned>(names.size()));
    return 0;
}
