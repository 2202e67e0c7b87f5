import QtQuick
import QtTest
import NetworkRequest 1.0

TestCase {
    id: testCase
    name: "HttpGetRequesterFromQml"

    HttpGetRequester {
        id: requester
    }

    SignalSpy {
        id: receivedSpy
        target: requester
        signalName: "dataReceived"
    }

    SignalSpy {
        id: failedSpy
        target: requester
        signalName: "requestFailed"
    }

    function init() {
        receivedSpy.clear()
        failedSpy.clear()
    }

    function test_bodyReachesQml() {
        requester.fetchData(testServerUrl + "/search/suggest?keywords=" + encodeURIComponent("晴"))
        receivedSpy.wait(5000)
        compare(failedSpy.count, 0)
        const answer = JSON.parse(receivedSpy.signalArguments[0][0].toString())
        compare(answer.data[0].keyword, "晴天")
    }

    function test_httpErrorReachesQml() {
        requester.fetchData(testServerUrl + "/missing")
        failedSpy.wait(5000)
        compare(receivedSpy.count, 0)
        verify(failedSpy.signalArguments[0][0].length > 0)
    }
}
