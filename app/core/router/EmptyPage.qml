import QtQuick

// The page of a route that did not get the argument its page needs: nothing at all.
Item {
}
