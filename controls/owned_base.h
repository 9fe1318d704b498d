// OwnedBase: lets an owner that holds only this base delete a whole window object (a pop-up or a tooltip).
#pragma once

class OwnedBase {
public:
    // Told when the owned object goes; nothing in the module sets one.
    class Link {
    public:
        virtual void OwnedDestroyed() = 0;

    protected:
        ~Link() = default;
    };

    OwnedBase() = default;
    OwnedBase(const OwnedBase&) = delete;
    OwnedBase& operator=(const OwnedBase&) = delete;
    virtual ~OwnedBase() {
        if (Linked) {
            Linked->OwnedDestroyed();
            Linked = nullptr;
        }
    }

    void SetLink(Link* link) { Linked = link; }

private:
    Link* Linked = nullptr;
};
